"""fit(schedule=) runs the field model, as `swctt fit --schedule` does, on
the field model guide's validation case."""
import json

import pytest

import swctt
from support import ROOT, run_program

DECK = ROOT / "docs" / "field-model-base.dat"
DATA = ROOT / "docs" / "field-model-measured.csv"
SCHEDULE = ROOT / "docs" / "field-model-schedule.yaml"
TRUE_SOR = 0.25  # the field model made the data with it


@pytest.fixture(scope="module")
def result():
    return swctt.fit(str(DECK), str(DATA), free="SOR,DISPERSIVITY", schedule=str(SCHEDULE))


def test_the_field_model_recovers_sor(result):
    sor = result["sor"][0]
    assert abs(sor["value"] - TRUE_SOR) < 0.01
    assert sor["interval"][0] <= TRUE_SOR <= sor["interval"][1]
    assert result["schedule"] == str(SCHEDULE)


def test_the_same_as_the_command(result, tmp_path):
    status = run_program(["fit", "--deck", str(DECK), "--data", str(DATA), "--schedule",
                          str(SCHEDULE), "--free", "SOR,DISPERSIVITY", "--out",
                          str(tmp_path / "f"), "--quiet"], cwd=tmp_path).returncode
    assert status == 0
    command = json.loads((tmp_path / "f-fit.json").read_text())
    assert command["sor"][0]["value"] == result["sor"][0]["value"]


def test_out_writes_the_fitted_schedule_as_the_command_does(result, tmp_path):
    fitted = swctt.fit(str(DECK), str(DATA), free="SOR,DISPERSIVITY", schedule=str(SCHEDULE),
                       out=str(tmp_path / "py"))
    status = run_program(["fit", "--deck", str(DECK), "--data", str(DATA), "--schedule",
                          str(SCHEDULE), "--free", "SOR,DISPERSIVITY", "--out",
                          str(tmp_path / "cli"), "--quiet"], cwd=tmp_path).returncode
    assert status == 0
    written = tmp_path / "py-fitted-schedule.yaml"
    assert fitted["files"]["fitted_schedule"] == str(written)
    text = written.read_text()
    assert text == (tmp_path / "cli-fitted-schedule.yaml").read_text().replace(
        str(tmp_path / "cli-fitted.dat"), str(tmp_path / "py-fitted.dat"))
    dispersivity = next(p["value"] for p in fitted["parameters"] if p["name"] == "DISPERSIVITY")
    line = next(line for line in text.splitlines() if line.startswith("dispersivity:"))
    assert abs(float(line.split(":")[1]) - dispersivity) <= 1e-7 * dispersivity


def test_a_bad_schedule_names_its_line(tmp_path):
    bad = tmp_path / "bad.yaml"
    bad.write_text("periods:\n  - {days: 1}\n")
    with pytest.raises(swctt.Error, match="line 2 column 5: period 1 has no 'rate'"):
        swctt.fit(str(DECK), str(DATA), free="SOR", schedule=str(bad))


CFT_PER_BBL = 5.614583333333333


@pytest.fixture(scope="module")
def field_run():
    return swctt.run(str(DECK), schedule=str(SCHEDULE))


def test_run_with_a_schedule_follows_its_periods(field_run):
    assert isinstance(field_run, swctt.FieldRun)
    (data_set,) = field_run.data_sets
    # Steps of 0.01 day: 100 over the day at 700 bbl/day, none in the stop
    # of 0.3 day, 250 over the 2.5 days at 350 bbl/day.
    assert len(data_set.TIME) == 350
    assert list(data_set.step[[0, -1]]) == [1, 350]
    assert data_set.TIME[99] == pytest.approx(1.0, abs=1e-12)
    assert data_set.TIME[100] == pytest.approx(1.31, abs=1e-12)
    assert data_set.TIME[-1] == pytest.approx(3.8, abs=1e-12)
    assert data_set.QCUM[-1] == pytest.approx(700 * 1 + 350 * 2.5, rel=1e-12)
    assert data_set.QSTEP[0] == pytest.approx(7, rel=1e-12)
    assert data_set.QSTEP[-1] == pytest.approx(3.5, rel=1e-12)
    # The cover tracer at 25 over the half-day slug at 500 bbl/day: what the
    # well brings back is at most that, and most of it after 1575 bbl.
    injected_c = 25 * 500 * 0.5 * CFT_PER_BBL
    assert 0.9 * injected_c < sum(data_set.CCQ) <= injected_c
    for q, mean, step in zip(data_set.CCQ, data_set.CCAVE, data_set.QSTEP):
        assert mean == pytest.approx(q / (step * CFT_PER_BBL), rel=1e-12)
    sor = data_set.implied_sor["calculated"]
    assert sor == pytest.approx(data_set.calculated_beta / (4 + data_set.calculated_beta))


def test_run_with_a_schedule_is_the_commands(field_run, tmp_path):
    status = run_program(["--deck", str(DECK), "--schedule", str(SCHEDULE), "--json",
                          str(tmp_path / "run.json"), "--quiet"], cwd=tmp_path).returncode
    assert status == 0
    command = json.loads((tmp_path / "run.json").read_text())["data_sets"]
    assert field_run.json() == command
    (data_set,) = field_run.data_sets
    assert data_set.calculated_beta == command[0]["calculated_beta"]
    assert list(data_set.CAAVE) == [step["CAAVE_conc"] for step in command[0]["response"]]


def test_run_with_a_schedule_refuses_a_report(tmp_path):
    with pytest.raises(ValueError, match="report and schedule"):
        swctt.run(str(DECK), report=str(tmp_path / "DUNMOL.OUT"), schedule=str(SCHEDULE))
    assert not (tmp_path / "DUNMOL.OUT").exists()
    with pytest.raises(swctt.Error, match="line 2 column 5: period 1 has no 'rate'"):
        bad = tmp_path / "bad.yaml"
        bad.write_text("periods:\n  - {days: 1}\n")
        swctt.run(str(DECK), schedule=str(bad))
