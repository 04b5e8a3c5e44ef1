"""The Python guide's examples (docs/guide/python.md) and examples/notebook.py
run as shown."""
import doctest
import importlib.util
import os
import pathlib
import subprocess
import sys

import swctt
from support import ROOT


def link_tree(directory):
    """A folder in which the example's relative paths lead into the source
    tree, so that what it writes stays out of the tree."""
    for name in ("examples", "docs"):
        (directory / name).symlink_to(ROOT / name)
    (directory / "out").mkdir()


def test_guide_examples_run_as_shown(tmp_path, monkeypatch):
    guide = ROOT / "docs" / "guide" / "python.md"
    link_tree(tmp_path)
    monkeypatch.chdir(tmp_path)
    test = doctest.DocTestParser().get_doctest(guide.read_text(encoding="utf-8"), {}, guide.name,
                                               str(guide), 0)
    assert len(test.examples) >= 10
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
    runner.run(test)
    assert runner.summarize(verbose=False).failed == 0
    # Its report is the console program's.
    assert (tmp_path / "out" / "DUNMOL.OUT").read_bytes() == (
        ROOT / "tests" / "e2e" / "golden" / "two_layers.out").read_bytes()


def test_notebook_example_runs(tmp_path):
    link_tree(tmp_path)
    # The module this test imported, wherever the test was started from.
    module_folder = os.path.dirname(swctt.__file__)
    environment = dict(os.environ, MPLBACKEND="Agg",
                       PYTHONPATH=os.pathsep.join([module_folder, os.environ.get("PYTHONPATH", "")]))
    process = subprocess.run([sys.executable, str(ROOT / "examples" / "notebook.py")], cwd=tmp_path,
                             capture_output=True, text=True, env=environment, timeout=300,
                             check=False)
    assert process.returncode == 0, process.stderr
    fit = swctt.fit(ROOT / "docs" / "fit-example-base.dat", ROOT / "docs" / "fit-example-measured.csv")
    (sor,) = fit["sor"]
    low, high = sor["interval"]
    assert f"SOR {sor['value']} (95 % interval {low:.5f} .. {high:.5f})" in process.stdout
    if importlib.util.find_spec("matplotlib"):
        assert (tmp_path / "out" / "notebook.png").read_bytes().startswith(b"\x89PNG")
    else:
        assert "matplotlib is not installed: no plots" in process.stdout


def test_installed_module_is_found_where_the_guide_says(tmp_path):
    build = pathlib.Path(swctt.__file__).resolve().parents[2]  # build/python/swctt/__init__.py
    install = subprocess.run(["cmake", "--install", str(build), "--component", "python",
                              "--prefix", str(tmp_path)], capture_output=True, text=True,
                             timeout=300, check=False)
    assert install.returncode == 0, install.stderr
    version = f"python{sys.version_info.major}.{sys.version_info.minor}"
    site = tmp_path / "lib" / version / "site-packages"
    environment = dict(os.environ, PYTHONPATH=str(site))
    process = subprocess.run(
        [sys.executable, "-c", "import swctt, sys; print(swctt.__file__); "
         "print(swctt.run(sys.argv[1]).data_sets[0].continued_beta)",
         str(ROOT / "examples" / "two_layers.dat")],
        capture_output=True, text=True, env=environment, timeout=300, check=False)
    assert process.returncode == 0, process.stderr
    module_file, beta = process.stdout.split("\n")[:2]
    package = pathlib.Path(module_file).parent
    assert package == site / "swctt"
    # The compiled part beside the Python one, and the marker that the
    # package carries its types.
    assert list(package.glob("_swctt.*.so")) and (package / "py.typed").exists()
    assert float(beta) == swctt.run(ROOT / "examples" / "two_layers.dat").data_sets[0].continued_beta
