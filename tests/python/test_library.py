"""The module as a Python library: signatures and stubs of every call,
tables of a run, a fit's arrays, warnings, progress callables and Ctrl-C."""
import ast
import concurrent.futures
import csv
import inspect
import json
import math
import os
import pathlib
import signal
import subprocess
import sys
import threading
import time
import warnings

import numpy as np
import pandas as pd
import pytest

import swctt
from support import EXAMPLE, FIT_DATA, FIT_DECK, run_program, scripted_outputs

PACKAGE = pathlib.Path(swctt.__file__).parent


# Results that only the calls make: Python cannot construct them.
MADE_BY_CALLS = (swctt.Run, swctt.DataSetRun, swctt.LayerRun, swctt.FieldRun,
                 swctt.FieldDataSetRun)


def public_calls():
    """Every call of the package a user makes: its functions, the
    constructors of its classes that make objects, and their methods."""
    for name in swctt.__all__:
        value = getattr(swctt, name)
        if isinstance(value, type) and issubclass(value, (BaseException, tuple)):
            continue  # exceptions, warnings and Progress are Python's own kinds
        if isinstance(value, type):
            if value not in MADE_BY_CALLS:
                yield name, value
            for attribute, member in vars(value).items():
                if not attribute.startswith("_") and callable(member):
                    yield f"{name}.{attribute}", getattr(value, attribute)
        elif callable(value):
            yield name, value


def test_every_call_has_a_signature():
    calls = dict(public_calls())
    assert {"run", "fit", "design", "read_deck", "Deck", "Deck.text", "Run.to_dataframe",
            "FitResult.to_dataframe"} <= set(calls)
    for name, call in calls.items():
        assert inspect.signature(call) is not None, name
    for made in MADE_BY_CALLS:
        with pytest.raises(TypeError):
            made()
    fit = inspect.signature(swctt.fit).parameters
    assert fit["free"].default == "SOR,RATEK" and fit["progress"].kind is inspect.Parameter.KEYWORD_ONLY
    assert list(inspect.signature(swctt.Layer).parameters) == ["values"]
    assert list(inspect.signature(swctt.Deck).parameters) == ["data_sets", "name"]
    assert list(inspect.signature(swctt.read_deck("examples/two_layers.dat").text).parameters) == []


def stub_names(path):
    """The names a stub file declares: module level, and per class."""
    tree = ast.parse(path.read_text())
    names, members = set(), {}
    for node in tree.body:
        if isinstance(node, ast.ClassDef):
            names.add(node.name)
            members[node.name] = {item.name if isinstance(item, ast.FunctionDef) else item.target.id
                                  for item in node.body
                                  if isinstance(item, (ast.FunctionDef, ast.AnnAssign))}
        elif isinstance(node, ast.FunctionDef):
            names.add(node.name)
        elif isinstance(node, ast.AnnAssign):
            names.add(node.target.id)
    return names, members


def test_the_stubs_declare_what_the_compiled_module_holds():
    assert (PACKAGE / "py.typed").exists()
    names, members = stub_names(PACKAGE / "_swctt.pyi")
    compiled = {name for name in vars(swctt._swctt) if not name.startswith("__")}
    assert compiled | {"__version__"} == names
    for name in compiled:
        value = getattr(swctt._swctt, name)
        if isinstance(value, type) and not issubclass(value, BaseException):
            public = {attribute for attribute in vars(value) if not attribute.startswith("_")}
            assert public <= members[name], (name, public - members[name])
            assert {m for m in members[name] if not m.startswith("_")} <= public, name
    # The Python layer is typed in place: every public function annotated.
    for name in ("run", "fit", "design", "read_deck"):
        signature = inspect.signature(getattr(swctt, name))
        assert signature.return_annotation is not inspect.Signature.empty, name
        assert all(p.annotation is not inspect.Parameter.empty
                   for p in signature.parameters.values()), name


@pytest.fixture(scope="module")
def example_run():
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", swctt.RunWarning)
        return swctt.run(EXAMPLE)


def test_a_runs_response_as_a_dataframe(example_run, tmp_path):
    frame = example_run.to_dataframe()
    assert isinstance(frame, pd.DataFrame)
    assert list(frame.columns) == ["data_set", "step", "TIME", "QCUM", "QSTEP", "CAQ", "CBQ",
                                   "CAAVE", "CBAVE"]
    # The example: QPTOT 500 bbl/day and DT 0.01 day, 2.999 days of
    # production: 300 steps of 5 bbl, step N ending N x 0.01 days after the
    # production start.
    assert len(frame) == 300
    assert list(frame["step"][:3]) == [1, 2, 3]
    assert frame["QSTEP"].eq(5).all()
    assert frame["QCUM"].iloc[-1] == 1500
    assert frame["TIME"].iloc[0] == np.float32(0.01) and frame["TIME"].iloc[99] == np.float32(1.0)
    # The scripted mode's CSV of the same run holds the same values.
    _, response, _ = scripted_outputs(EXAMPLE, tmp_path)
    for column, header in (("QCUM", "QCUM_bbl"), ("CAQ", "CAQ_conc_ft3"), ("CBAVE", "CBAVE_conc")):
        assert [np.float32(row[header]) for row in response] == list(frame[column]), column


def test_a_layers_steps_as_a_dataframe(example_run):
    data_set = example_run.data_sets[0]
    layers = example_run.layers_dataframe()
    assert list(layers.columns) == ["data_set", "layer", "LAYER", "step", "TIME", "BBLS", "MBTOT",
                                    "CA2Q", "CB2Q"]
    second = data_set.layers[1].to_dataframe()
    assert list(second.columns) == ["step", "TIME", "BBLS", "MBTOT", "CA2Q", "CB2Q"]
    # The second layer produces FPROD 0.4 of the 500 bbl/day: 2 bbl a step.
    assert second["BBLS"].iloc[0] == 2 and second["BBLS"].iloc[-1] == 600
    assert layers[layers["layer"] == 2]["CA2Q"].tolist() == second["CA2Q"].tolist()
    # The response's times are the layers' own.
    response = data_set.to_dataframe()
    assert response["TIME"].tolist() == second["TIME"].tolist()
    # Each step's produced A is the layers' sum.
    first = data_set.layers[0].to_dataframe()
    assert np.allclose(response["CAQ"], first["CA2Q"] + second["CA2Q"], rtol=1e-6)


# Without pandas the tables are dicts of numpy arrays with the same columns.
WITHOUT_PANDAS = """
import sys, warnings
sys.modules["pandas"] = None  # import pandas raises ImportError
import numpy, swctt
warnings.simplefilter("ignore")
run = swctt.run(sys.argv[1])
table = run.to_dataframe()
assert type(table) is dict, type(table)
assert all(isinstance(column, numpy.ndarray) for column in table.values())
print({name: column.tolist() for name, column in table.items()} == {
    name: column.tolist() for name, column in run.data_sets[0].to_dataframe().items()
} | {"data_set": [1] * len(table["step"])} or "differ")
print(list(table))
"""


def test_without_pandas_a_table_is_a_dict_of_arrays(example_run):
    process = subprocess.run([sys.executable, "-c", WITHOUT_PANDAS, str(EXAMPLE)],
                             capture_output=True, text=True, timeout=120, env=os.environ,
                             check=False)
    assert process.returncode == 0, process.stderr
    first, columns = process.stdout.splitlines()
    assert first == "True"
    assert columns == str(list(example_run.to_dataframe().columns))


@pytest.fixture(scope="module")
def uncertain_fit():
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", swctt.FitWarning)
        return swctt.fit(FIT_DECK, FIT_DATA, uncertain={"PARTK": (4, 0.3)}, bootstrap=12,
                         posterior=True, walkers=8, steps=100, seed=2)


def test_a_fit_holds_its_curves_at_the_measured_points(uncertain_fit, tmp_path):
    result = uncertain_fit
    process = run_program(["fit", "--deck", FIT_DECK, "--data", FIT_DATA, "--out", tmp_path / "f",
                           "--uncertain", "PARTK=4:0.3", "--bootstrap", "12", "--posterior",
                           "--walkers", "8", "--steps", "100", "--seed", "2"], tmp_path)
    assert process.returncode == 0, process.stderr
    with open(tmp_path / "f-fit.csv", newline="", encoding="utf-8") as f:
        rows = list(csv.DictReader(f))
    assert result.volume.tolist() == [float(row["QCUM_bbl"]) for row in rows]
    assert result.time is None
    assert set(result.fitted) == {"A", "B"}
    for tracer in ("A", "B"):
        assert result.fitted[tracer].tolist() == [float(row[f"C{tracer}_fitted"]) for row in rows]
        assert result.measured[tracer].tolist() == [float(row[f"C{tracer}_measured"]) for row in rows]
        residuals = result.residuals[tracer]
        assert np.array_equal(residuals, result.measured[tracer] - result.fitted[tracer])
        # Their root mean square is the fit's RMS of that tracer.
        assert math.sqrt(np.mean(residuals ** 2)) == pytest.approx(result["rms"][f"C{tracer}"],
                                                                   rel=1e-12)
    frame = result.to_dataframe()
    assert list(frame.columns) == ["volume", "CA", "CA_fitted", "CA_residual", "CB", "CB_fitted",
                                   "CB_residual"]


def test_a_fit_on_a_time_axis_holds_its_times_and_the_cover_tracer():
    field = FIT_DECK.parent / "fit-field-measured.csv"
    with open(field, newline="", encoding="utf-8") as f:
        rows = list(csv.DictReader(f))
    result = swctt.fit(FIT_DECK.parent / "fit-field-base.dat", field,
                       free="SOR,RATEK,XLMIX,FLOW,BG_B,DILUTION")
    times = [float(row["TIME"]) for row in rows]
    assert result.time.tolist() == times
    # The deck produces 500 bbl/day: a sample at t days stands at 500 t bbl.
    assert np.allclose(result.volume, 500 * np.array(times), rtol=1e-12)
    assert set(result.fitted) == {"A", "B", "C"}
    assert result.measured["C"].tolist() == [float(row["CC"]) for row in rows]
    assert list(result.to_dataframe().columns)[:2] == ["volume", "time"]


def test_a_fit_holds_its_draws_and_chain(uncertain_fit):
    result = uncertain_fit
    draws = result.draws
    assert draws["names"] == ["SOR", "RATEK", "PARTK"]
    assert draws["values"].shape == (12, 3)
    assert draws["converged"].all() and draws["cost"].shape == (12,)
    summary = result["uncertainty"]["monte_carlo"]["summary"]
    for j, name in enumerate(draws["names"][:2]):
        assert np.mean(draws["values"][:, j]) == pytest.approx(summary[name]["mean"], rel=1e-12)
        assert np.std(draws["values"][:, j], ddof=1) == pytest.approx(summary[name]["sd"],
                                                                      rel=1e-9)
    # PARTK drawn from its normal of mean 4 and SD 0.3: 12 draws within 4 SD.
    assert np.all(np.abs(draws["values"][:, 2] - 4) < 4 * 0.3)
    chain = result.chain
    posterior = result["uncertainty"]["posterior"]
    assert chain["names"] == posterior["values"] == ["SOR", "RATEK", "PARTK"]
    assert chain["samples"].shape == (100, 8, 3) and chain["log_density"].shape == (100, 8)
    kept = chain["samples"][chain["burn_in"]::chain["thin"]].reshape(-1, 3)
    assert len(kept) == posterior["kept"]
    for j, name in enumerate(chain["names"]):
        assert np.mean(kept[:, j]) == pytest.approx(posterior["summary"][name]["mean"], rel=1e-12)


def test_a_fit_result_is_still_the_json_dict(uncertain_fit):
    assert isinstance(uncertain_fit, dict)
    document = uncertain_fit.to_dict()
    assert "fitted_deck" not in document
    assert json.loads(json.dumps(document)) == document
    assert dict(uncertain_fit)["fitted_deck"] is uncertain_fit.fitted_deck


def test_warnings_come_through_the_warnings_module(tmp_path):
    with pytest.warns(swctt.FitWarning) as caught:
        result = swctt.fit(FIT_DECK, FIT_DATA, posterior=True, walkers=8, steps=100, seed=2)
    chain_warnings = result["uncertainty"]["warnings"]
    assert chain_warnings and set(chain_warnings) <= set(result.warnings)
    assert [str(w.message) for w in caught] == result.warnings
    assert all(w.filename == __file__ for w in caught)  # the caller's line
    # The run's warnings are the scripted mode's warning lines.
    process = run_program(["--deck", EXAMPLE, "--report", tmp_path / "R.OUT"], tmp_path)
    expected = [line[len("swctt: warning: "):] for line in process.stderr.decode().splitlines()
                if line.startswith("swctt: warning: ")]
    assert expected
    with pytest.warns(swctt.RunWarning) as caught:
        swctt.run(EXAMPLE)
    assert [str(w.message) for w in caught] == expected
    assert issubclass(swctt.RunWarning, swctt.SwcttWarning)
    # One simulated test gives no spread to set beside the prediction.
    with pytest.warns(swctt.DesignWarning) as caught:
        plan = swctt.design(FIT_DECK, check=1)
    assert [str(w.message) for w in caught] == plan["warnings"] == [
        "fewer than two simulated tests converged: no spread to compare"]
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        warnings.simplefilter("ignore", swctt.RunWarning)
        swctt.run(EXAMPLE)  # a filter silences them as any warning
    # A caller that records them itself keeps them from its thread's calls
    # (a campaign, from its threads); the other threads' calls still warn.
    with warnings.catch_warnings():
        warnings.simplefilter("error", swctt.RunWarning)
        with swctt._warnings_kept():
            assert swctt.run(EXAMPLE).warnings == expected
            with concurrent.futures.ThreadPoolExecutor(1) as other:
                with pytest.raises(swctt.RunWarning):
                    other.submit(swctt.run, EXAMPLE).result()


def many_data_sets(count):
    """A deck of `count` copies of the example's data set, one after another."""
    deck = swctt.read_deck(EXAMPLE)
    data_set = deck.data_sets[0]
    data_set.MORE = 1
    deck.data_sets = [data_set.copy() for _ in range(count)]
    deck.data_sets[-1].MORE = 0
    return deck


def test_progress_callables_see_the_work_go_on():
    seen = []
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", swctt.RunWarning)
        swctt.run(many_data_sets(40), progress=seen.append)
    assert seen and all(isinstance(p, swctt.Progress) for p in seen)
    assert {(p.stage, p.total, p.unit) for p in seen} == {("run", 80, "layers")}
    assert [p.done for p in seen] == sorted(p.done for p in seen)
    assert seen[-1].done == 80
    seen.clear()
    swctt.fit(FIT_DECK, FIT_DATA, bootstrap=30, seed=1, threads=1, progress=seen.append)
    stages = [p.stage for p in seen]
    assert stages[-1] == "Monte Carlo" and seen[-1].done == seen[-1].total == 30
    assert set(stages) <= {"fit", "profile", "Monte Carlo"}


def test_a_progress_callable_that_raises_stops_the_work():
    calls = []

    def refuse(progress):
        calls.append(progress)
        raise RuntimeError("enough")

    started = time.monotonic()
    with pytest.raises(RuntimeError, match="^enough$"):
        swctt.fit(FIT_DECK, FIT_DATA, bootstrap=5000, seed=1, progress=refuse)
    assert len(calls) == 1
    assert time.monotonic() - started < 30  # 5000 refits would take minutes
    with pytest.raises(TypeError, match=r"^progress is a callable, or None \(not an object of type int\)$"):
        swctt.run(EXAMPLE, progress=3)


# A child that starts a long call, says so from its first progress, and
# reports how long after that the KeyboardInterrupt took.
INTERRUPTED = """
import sys, time, warnings
import swctt
warnings.simplefilter("ignore")
kind, deck, data = sys.argv[1:4]
said = []
def progress(p):
    if not said:
        said.append(1)
        print("started", flush=True)
calls = {
    "fit": lambda: swctt.fit(deck, data, bootstrap=20000, seed=1, progress=progress),
    "run": lambda: swctt.run(deck, progress=progress),
    "design": lambda: swctt.design(deck, check=100000, progress=progress),
}
try:
    calls[kind]()
    print("finished")
except KeyboardInterrupt:
    print("interrupted", time.monotonic(), flush=True)
"""


def long_run_deck(path):
    deck = many_data_sets(20000)
    path.write_text(deck.text())
    return path


@pytest.mark.parametrize("kind", ["fit", "run", "design"])
def test_ctrl_c_stops_a_long_call_within_a_second(kind, tmp_path):
    deck = long_run_deck(tmp_path / "big.dat") if kind == "run" else FIT_DECK
    child = subprocess.Popen([sys.executable, "-c", INTERRUPTED, kind, str(deck), str(FIT_DATA)],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                             env=os.environ)
    # A child that does not stop would keep the reads below waiting for the
    # whole call: it is ended after 60 s, and the test fails.
    watchdog = threading.Timer(60, child.kill)
    watchdog.start()
    try:
        assert child.stdout.readline() == "started\n", child.stderr.read()
        time.sleep(0.3)  # well into the work
        sent = time.monotonic()
        child.send_signal(signal.SIGINT)
        line = child.stdout.readline().split()
        assert line and line[0] == "interrupted", (line, child.stderr.read())
        elapsed = float(line[1]) - sent
        assert child.wait(timeout=30) == 0
    finally:
        watchdog.cancel()
        child.kill()
        child.wait()
    assert elapsed < 1.0, f"{kind}: {elapsed:.3f} s from SIGINT to KeyboardInterrupt"

