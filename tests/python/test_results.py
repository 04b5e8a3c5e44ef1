"""A run from Python gives what the program gives: its JSON, its CSV tables
and, byte for byte, the console program's report."""
import json
import math
import os
import subprocess
import sys

import numpy as np
import pytest

import swctt
from support import DECKS, EXAMPLE, console_report, run_program, scripted_outputs

LAYER_VALUES = ["VCELL", "QINJ", "QPROD", "FLUX", "DTAU", "BETA", "ALPHA", "RINV"]
MOMENTS = ["SUMA", "SUMQA", "SUMB", "SUMQB"]
# CSV column of the response table per array of a DataSetRun.
RESPONSE_COLUMNS = {"QCUM": "QCUM_bbl", "QSTEP": "QSTEP_bbl", "CAQ": "CAQ_conc_ft3",
                    "CBQ": "CBQ_conc_ft3", "CAAVE": "CAAVE_conc", "CBAVE": "CBAVE_conc"}
LAYER_COLUMNS = {"TIME": "TIME_days", "BBLS": "BBLS_bbl", "MBTOT": "MBTOT_conc_ft3",
                 "CA2Q": "CA2Q_conc_ft3", "CB2Q": "CB2Q_conc_ft3"}


@pytest.fixture(params=DECKS, ids=[deck.stem for deck in DECKS])
def deck(request):
    return request.param


@pytest.fixture
def outputs(deck, tmp_path):
    return scripted_outputs(deck, tmp_path / "program")


def test_json_document_is_the_programs(deck, outputs):
    document, _, _ = outputs
    assert swctt.run(str(deck)).json() == document


def test_values_are_those_of_the_programs_json(deck, outputs):
    document, _, _ = outputs
    run = swctt.run(swctt.read_deck(deck))
    assert run.deck == str(deck)
    assert len(run.data_sets) == len(document["data_sets"])
    for d, expected in zip(run.data_sets, document["data_sets"]):
        assert d.number == expected["data_set"]
        assert d.inputs == expected["inputs"]
        assert d.refused == expected["refused"]
        assert d.NMAX == expected["NMAX"]
        moments = expected["moments"] or dict.fromkeys(MOMENTS)
        assert {name: getattr(d, name) for name in MOMENTS} == moments
        for name in ["calculated_beta", "continued_beta", "QBARA", "QBARB", "implied_sor"]:
            assert getattr(d, name) == expected[name], name
        assert len(d.layers) == len(expected["layers"])
        for layer, want in zip(d.layers, expected["layers"]):
            assert layer.inputs == want["inputs"]
            for name in LAYER_VALUES + ["NFRONT", "production_end", "production_steps"]:
                assert getattr(layer, name) == want[name], name


def same_real(array_value, text):
    """A float32 array element against the CSV's text of the same real."""
    if text == "":
        return math.isnan(array_value)
    return array_value == np.float32(float(text))


def test_response_is_the_programs_csv(deck, outputs):
    _, response, _ = outputs
    run = swctt.run(str(deck))
    for d in run.data_sets:
        rows = [row for row in response if int(row["data_set"]) == d.number]
        assert d.step.dtype == np.int32 and d.QCUM.dtype == np.float32
        assert list(d.step) == [int(row["step"]) for row in rows]
        for name, column in RESPONSE_COLUMNS.items():
            values = getattr(d, name)
            assert len(values) == len(rows)
            assert all(same_real(v, row[column]) for v, row in zip(values, rows)), name
    assert sum(len(d.step) for d in run.data_sets) == len(response)


def test_layer_steps_are_the_programs_csv(deck, outputs):
    _, _, layer_rows = outputs
    run = swctt.run(str(deck))
    count = 0
    for d in run.data_sets:
        for place, layer in enumerate(d.layers, start=1):
            rows = [row for row in layer_rows
                    if int(row["data_set"]) == d.number and int(row["layer"]) == place]
            assert layer.production_steps == len(rows)
            assert list(layer.step) == [int(row["step"]) for row in rows]
            for name, column in LAYER_COLUMNS.items():
                assert all(same_real(v, row[column])
                           for v, row in zip(getattr(layer, name), rows)), name
            count += len(rows)
    assert count == len(layer_rows)


def test_report_is_the_console_programs(deck, tmp_path):
    expected = console_report(deck, tmp_path / "console")
    report = tmp_path / "DUNMOL.OUT"
    report.write_bytes(b"an older report, longer than nothing" * 1000)
    swctt.run(str(deck), report=report)  # an os.PathLike
    assert report.read_bytes() == expected
    swctt.run(swctt.read_deck(deck), report=str(tmp_path / "again.out"))
    assert (tmp_path / "again.out").read_bytes() == expected


# Without numpy the arrays are lists of floats with the reals' shortest
# digits (the CSV's text read as a float), None where the CSV cell is blank.
WITHOUT_NUMPY = """
import json, sys
sys.modules["numpy"] = None  # import numpy fails from here on
import swctt
d = swctt.run(sys.argv[1]).data_sets[0]
print(json.dumps({"step": d.step, "CAAVE": d.CAAVE, "QCUM": d.QCUM,
                  "TIME": d.layers[0].TIME, "types": sorted({type(v).__name__ for v in d.CAAVE})}))
"""


def test_without_numpy_arrays_are_lists(tmp_path):
    deck = DECKS[1]
    _, response, layer_rows = scripted_outputs(deck, tmp_path)
    process = subprocess.run([sys.executable, "-c", WITHOUT_NUMPY, str(deck)],
                             capture_output=True, text=True, env=os.environ, check=False)
    assert process.returncode == 0, process.stderr
    got = json.loads(process.stdout)
    rows = [row for row in response if row["data_set"] == "1"]
    assert got["step"] == [int(row["step"]) for row in rows]
    assert got["QCUM"] == [float(row["QCUM_bbl"]) for row in rows]
    assert got["CAAVE"] == [float(row["CAAVE_conc"]) if row["CAAVE_conc"] else None for row in rows]
    assert got["types"] == ["float"]
    first_layer = [row for row in layer_rows if row["data_set"] == "1" and row["layer"] == "1"]
    assert got["TIME"] == [float(row["TIME_days"]) for row in first_layer]


def test_warnings_are_the_scripted_modes(tmp_path):
    """A data set's warnings are the lines `swctt --deck` prints for it,
    without the 'swctt: warning: ' that begins each on standard error."""
    process = run_program(["--deck", EXAMPLE, "--report", tmp_path / "R.OUT"], tmp_path)
    assert process.returncode == 0, process.stderr
    prefix = "swctt: warning: "
    printed = [line[len(prefix):] for line in process.stderr.decode().splitlines()]
    warnings = swctt.run(EXAMPLE).data_sets[0].warnings
    assert warnings == printed
    # The example's two layers each run with negative weights and a short soak.
    assert [w.split(": ")[:2] for w in warnings] == [
        ["data set 1, layer 1", "negative-weight"], ["data set 1, layer 1", "short-soak"],
        ["data set 1, layer 2", "negative-weight"], ["data set 1, layer 2", "short-soak"]]
