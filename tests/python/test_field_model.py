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


def test_a_bad_schedule_names_its_line(tmp_path):
    bad = tmp_path / "bad.yaml"
    bad.write_text("periods:\n  - {days: 1}\n")
    with pytest.raises(swctt.Error, match="line 2 column 5: period 1 has no 'rate'"):
        swctt.fit(str(DECK), str(DATA), free="SOR", schedule=str(bad))
