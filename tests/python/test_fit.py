"""A fit from Python gives what `swctt fit` writes to PREFIX-fit.json, and
recovers the validation case's known values."""
import csv
import json

import numpy as np
import pytest

import swctt
from support import FIT_DATA, FIT_DECK, run_program

# The validation case's measured response was made by swctt from the base
# deck with these values (docs/fit-example-measured.csv).
TRUE_SOR, TRUE_RATEK = 0.25, 0.1


@pytest.fixture(scope="module")
def result():
    return swctt.fit(str(FIT_DECK), str(FIT_DATA))


def measured_columns():
    with open(FIT_DATA, newline="", encoding="utf-8") as f:
        rows = list(csv.DictReader(f))
    return {name: [float(row[name]) if row[name] else None for row in rows] for name in rows[0]}


def without_names(result):
    """The result without the names of the deck and the data and without the
    fitted deck, which differ with how they were given."""
    return {key: value for key, value in result.items() if key not in ("deck", "data", "fitted_deck")}


def test_result_is_the_commands_json(result, tmp_path):
    process = run_program(["fit", "--deck", FIT_DECK, "--data", FIT_DATA, "--out", tmp_path / "example"],
                          tmp_path)
    assert process.returncode == 0, process.stderr
    with open(tmp_path / "example-fit.json", encoding="utf-8") as f:
        expected = json.load(f)
    del expected["files"]
    got = dict(result)
    assert isinstance(got.pop("fitted_deck"), swctt.Deck)
    assert got == expected


def test_fit_recovers_the_validation_case(result):
    assert result["converged"]
    values = {p["name"]: p for p in result["parameters"]}
    for name, truth in (("SOR", TRUE_SOR), ("RATEK", TRUE_RATEK)):
        low, high = values[name]["interval"]
        assert low < truth < high, name
        assert values[name]["value"] == pytest.approx(truth, rel=0.01), name
    (sor,) = result["sor"]
    assert sor["fitted"] and sor["value"] == values["SOR"]["value"]


def test_fitted_deck_holds_the_fitted_values(result):
    deck = result["fitted_deck"]
    layer = deck.data_sets[0].layers[0]
    values = {p["name"]: p["value"] for p in result["parameters"]}
    assert (layer.SOR, layer.RATEK) == (values["SOR"], values["RATEK"])
    assert deck.data_sets[0].MORE == 0
    run = swctt.run(deck).data_sets[0]
    assert run.calculated_beta == result["fitted_run"]["calculated_beta"]
    assert run.continued_beta == result["fitted_run"]["continued_beta"]


def test_data_as_columns_fits_as_the_file(result):
    columns = measured_columns()
    from_lists = swctt.fit(swctt.read_deck(FIT_DECK), columns)
    assert from_lists["data"] == "<data>"
    assert without_names(from_lists) == without_names(result)
    arrays = {name: np.array(values, dtype=float) for name, values in columns.items()}
    arrays["CB"][5] = np.nan  # a missing value, as a blank cell
    lists = dict(columns, CB=columns["CB"][:5] + [None] + columns["CB"][6:])
    with_gap = swctt.fit(FIT_DECK, arrays)
    assert with_gap["measured_values"] == {"CA": 100, "CB": 99, "CC": 0}
    assert without_names(with_gap) == without_names(swctt.fit(FIT_DECK, lists))


def test_names_bounds_and_weights_as_python_data():
    as_text = swctt.fit(FIT_DECK, FIT_DATA, free="SOR,RATEK", bounds="SOR=0.05:0.5,RATEK=:2",
                        weights="A=1,B=2", max_iterations=30)
    as_data = swctt.fit(FIT_DECK, FIT_DATA, free=["SOR", "RATEK"],
                        bounds={"SOR": (0.05, 0.5), "RATEK": (None, 2)}, weights={"A": 1, "B": 2},
                        max_iterations=30)
    assert without_names(as_data) == without_names(as_text)
    bounds = {p["name"]: (p["lower"], p["upper"]) for p in as_data["parameters"]}
    assert bounds == {"SOR": (0.05, 0.5), "RATEK": (0.0, 2.0)}
    assert as_data["weights"] == {"CA": 1.0, "CB": 2.0, "CC": 0.0}


def test_threads_give_the_same_fit(result):
    for threads in (1, 4):
        again = swctt.fit(str(FIT_DECK), str(FIT_DATA), threads=threads)
        assert again.pop("fitted_deck").text() == result["fitted_deck"].text()
        assert again == {key: value for key, value in result.items() if key != "fitted_deck"}


def test_a_fit_that_runs_out_of_iterations_returns_unconverged():
    result = swctt.fit(FIT_DECK, FIT_DATA, max_iterations=1)
    assert result["converged"] is False
    assert result["iterations"] == 1


FIELD_DECK = FIT_DECK.parent / "fit-field-base.dat"
FIELD_DATA = FIT_DECK.parent / "fit-field-measured.csv"
FIELD_FREE = "SOR,RATEK,XLMIX,FLOW,BG_B,DILUTION"


def test_field_data_fit_as_the_command_fits_them(tmp_path):
    """The field case of docs/guide/fitting.md: a cover tracer on a time axis, several starts."""
    process = run_program(["fit", "--deck", FIELD_DECK, "--data", FIELD_DATA, "--free", FIELD_FREE,
                           "--starts", "4", "--seed", "3", "--out", tmp_path / "field"], tmp_path)
    assert process.returncode == 0, process.stderr
    with open(tmp_path / "field-fit.json", encoding="utf-8") as f:
        expected = json.load(f)
    del expected["files"]
    result = swctt.fit(FIELD_DECK, FIELD_DATA, free=FIELD_FREE, starts=4, seed=3)
    result.pop("fitted_deck")
    assert without_names(result) == without_names(expected)
    assert result["axis"]["unit"] == "days"
    assert [stage["name"] for stage in result["stages"]] == ["cover", "all"]
    assert len(result["starts"]["fits"]) == 4
    assert len(result["correlation"]["matrix"]) == 6


def test_field_options_as_python_data():
    # The cover tracer passed over by a role: no cover stage, no CC values.
    alone = swctt.fit(FIELD_DECK, FIELD_DATA, free="SOR,RATEK,XLMIX,FLOW", columns={"CC": "none"},
                      stages="all")
    assert alone["measured_values"]["CC"] == 0
    assert alone["cover_tracer"] is None
    with pytest.raises(ValueError, match="^columns=: 'CC=cover tracer'"):
        swctt.fit(FIELD_DECK, FIELD_DATA, columns={"CC": "cover tracer"})
    with pytest.raises(ValueError, match="^stages=: 'cover' is not all or cover,all$"):
        swctt.fit(FIELD_DECK, FIELD_DATA, free="SOR,XLMIX", stages="cover")
    with pytest.raises(ValueError, match="^starts=: '0' is not a whole number from 1 to 10000$"):
        swctt.fit(FIELD_DECK, FIELD_DATA, starts=0)
    with pytest.raises(ValueError, match="^cover_slug=2: "):
        swctt.fit(FIELD_DECK, FIELD_DATA, free="SOR,XLMIX", cover_slug=2)


def test_uncertainty_is_the_commands(tmp_path):
    """The uncertainty options give what the command writes, to the last
    digit: the same draws, walkers and profile."""
    options = ["--uncertain", "PARTK=4:0.3", "--bootstrap", "12", "--posterior", "--walkers", "8",
               "--steps", "100", "--seed", "2"]
    process = run_program(["fit", "--deck", FIT_DECK, "--data", FIT_DATA, "--out", tmp_path / "u"]
                          + options, tmp_path)
    assert process.returncode == 0, process.stderr
    with open(tmp_path / "u-fit.json", encoding="utf-8") as f:
        expected = json.load(f)
    del expected["files"]
    got = swctt.fit(str(FIT_DECK), str(FIT_DATA), uncertain={"PARTK": (4, 0.3)}, bootstrap=12,
                    posterior=True, walkers=8, steps=100, seed=2, threads=3)
    del got["fitted_deck"]
    assert got == expected
    u = got["uncertainty"]
    assert u["monte_carlo"]["sources"] == ["data noise", "PARTK"]
    assert u["posterior"]["values"] == ["SOR", "RATEK", "PARTK"]
    assert got["parameters"][0]["profile_interval"] == u["profile"][0]["interval"]


def test_uncertainty_refusals_are_value_errors():
    with pytest.raises(ValueError, match="'PARTX': not a value of the deck"):
        swctt.fit(str(FIT_DECK), str(FIT_DATA), uncertain="PARTX=4:0.3")
    with pytest.raises(ValueError, match="^bootstrap=: '1' is not a whole number"):
        swctt.fit(str(FIT_DECK), str(FIT_DATA), bootstrap=1)
    # The messages name the keywords, not the command's options.
    with pytest.raises(ValueError, match="^draws=: there is nothing to draw without bootstrap= or "
                       "uncertain=$"):
        swctt.fit(str(FIT_DECK), str(FIT_DATA), draws=5)
    with pytest.raises(ValueError, match="^walkers=, steps= and residual_sd= are options of "
                       "posterior=$"):
        swctt.fit(str(FIT_DECK), str(FIT_DATA), residual_sd={"A": 0.1})
    with pytest.raises(ValueError, match="^bootstrap=12 and draws=30 give two counts"):
        swctt.fit(str(FIT_DECK), str(FIT_DATA), bootstrap=12, draws=30)
    with pytest.raises(TypeError):
        swctt.fit(str(FIT_DECK), str(FIT_DATA), seed=-1)


def test_out_writes_the_commands_files(tmp_path):
    """With out=, the fit writes the files `swctt fit --out` writes, byte for
    byte but for the names they hold; an output that is an input is refused
    and leaves the input as it was."""
    options = ["--uncertain", "PARTK=4:0.3", "--bootstrap", "6", "--seed", "3"]
    process = run_program(["fit", "--deck", FIT_DECK, "--data", FIT_DATA, "--out", tmp_path / "cmd"]
                          + options, tmp_path)
    assert process.returncode == 0, process.stderr
    got = swctt.fit(str(FIT_DECK), str(FIT_DATA), uncertain={"PARTK": (4, 0.3)}, bootstrap=6,
                    seed=3, out=tmp_path / "py")
    suffixes = ["-fit.json", "-fitted.dat", "-fit.csv", "-fit.svg", "-ensemble.csv",
                "-uncertainty.svg"]
    assert got["files"] == {"fitted_deck": f"{tmp_path}/py-fitted.dat", "csv": f"{tmp_path}/py-fit.csv",
                            "svg": f"{tmp_path}/py-fit.svg",
                            "ensemble_csv": f"{tmp_path}/py-ensemble.csv",
                            "uncertainty_svg": f"{tmp_path}/py-uncertainty.svg"}
    for suffix in suffixes[1:]:
        assert (tmp_path / f"py{suffix}").read_bytes() == (tmp_path / f"cmd{suffix}").read_bytes()
    with open(tmp_path / "cmd-fit.json", encoding="utf-8") as f:
        expected = json.load(f)
    with open(tmp_path / "py-fit.json", encoding="utf-8") as f:
        written = json.load(f)
    for document in (expected, written):
        del document["files"]
    assert written == expected
    assert sorted(p.name for p in tmp_path.iterdir() if p.name.startswith(".")) == []
    # One result set, as the command's, with its manifest.
    with open(tmp_path / "py-manifest.json", encoding="utf-8") as f:
        manifest = json.load(f)
    with open(tmp_path / "cmd-manifest.json", encoding="utf-8") as f:
        commands = json.load(f)
    assert manifest["state"] == commands["state"] == "complete"
    assert [f["name"].replace("py-", "") for f in manifest["files"]] == \
        [f["name"].replace("cmd-", "") for f in commands["files"]]

    data = tmp_path / "m-fit.csv"
    data.write_bytes(FIT_DATA.read_bytes())
    with pytest.raises(swctt.Error, match="measured data"):
        swctt.fit(str(FIT_DECK), str(data), out=tmp_path / "m")
    assert data.read_bytes() == FIT_DATA.read_bytes()
