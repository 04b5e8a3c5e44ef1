"""The package's types, as mypy reads them: the stubs of the compiled
module against the module itself, a user's script checked against them,
and the package's own Python."""
import os
import pathlib
import subprocess
import sys

import pytest

import swctt

PACKAGE = pathlib.Path(swctt.__file__).parent


# Dask, which a campaign imports where it runs on a cluster, is not read:
# its own types take mypy longer than everything else together, and none of
# the checks looks at them.
MYPY_CONFIG = """[mypy]
[mypy-distributed]
follow_imports = skip
[mypy-distributed.*]
follow_imports = skip
[mypy-dask.*]
follow_imports = skip
"""


@pytest.fixture(scope="module")
def workplace(tmp_path_factory):
    """A folder the checks share, with mypy's configuration and its cache."""
    folder = tmp_path_factory.mktemp("types")
    (folder / "mypy.ini").write_text(MYPY_CONFIG)
    return folder


def mypy(*args, cwd):
    """mypy as a user runs it on a script of theirs: the package found on
    the module path, errors inside it not reported (as for an installed
    one)."""
    environment = dict(os.environ, MYPYPATH=str(PACKAGE.parent))
    return subprocess.run([sys.executable, "-m", "mypy", "--follow-imports=silent",
                           *map(str, args)],
                          capture_output=True, text=True, cwd=cwd, env=environment, timeout=600,
                          check=False)


def test_the_stubs_match_the_compiled_module(workplace):
    allowlist = pathlib.Path(__file__).parent / "stubtest-allowlist.txt"
    process = subprocess.run([sys.executable, "-m", "mypy.stubtest", "swctt._swctt",
                              "--allowlist", str(allowlist), "--mypy-config-file", "mypy.ini"],
                             capture_output=True, text=True, cwd=workplace,
                             env=dict(os.environ, MYPYPATH=str(PACKAGE.parent)), timeout=600,
                             check=False)
    assert process.returncode == 0, process.stdout + process.stderr


TYPED_SCRIPT = """
import swctt
deck = swctt.read_deck("deck.dat")
deck.data_sets[0].layers[0].SOR = 0.3
run = swctt.run(deck, report=b"R.OUT", threads=2, progress=lambda p: print(p.done, p.total))
field = swctt.run(deck, schedule="test.yaml").data_sets[0].CCAVE
beta: "float | None" = run.data_sets[0].continued_beta
table = run.to_dataframe()
result = swctt.fit(deck, {"QCUM": [1.0, 2.0], "CA": [1.0, 0.5]}, bounds={"SOR": (0.1, None)})
print(result.residuals["A"], result["converged"], result.fitted_deck.text(), result.draws)
plan = swctt.design("deck.dat", vary={"TSOAK": (1, 20, 1)})
"""

MISTYPED_SCRIPT = """
import swctt
swctt.run("deck.dat", threads="2")
swctt.fit("deck.dat", "data.csv", max_iterations="50")
name: int = swctt.read_deck("deck.dat").name
"""


def test_a_users_script_is_type_checked(workplace):
    (workplace / "typed.py").write_text(TYPED_SCRIPT)
    (workplace / "mistyped.py").write_text(MISTYPED_SCRIPT)
    typed = mypy("typed.py", cwd=workplace)
    assert typed.returncode == 0, typed.stdout + typed.stderr
    mistyped = mypy("mistyped.py", cwd=workplace)
    assert mistyped.returncode == 1
    errors = [line for line in mistyped.stdout.splitlines() if ": error: " in line]
    assert len(errors) == 3, mistyped.stdout
    # run() is overloaded (a schedule makes a FieldRun): no variant takes it.
    assert errors[0].startswith("mistyped.py:3:") and '"run"' in errors[0]
    assert 'Argument "max_iterations" to "fit"' in errors[1]
    assert errors[2].startswith("mistyped.py:5:")


def test_the_packages_python_is_typed(workplace):
    process = mypy(PACKAGE / "__init__.py", PACKAGE / "_frames.py", cwd=workplace)
    assert process.returncode == 0, process.stdout + process.stderr
