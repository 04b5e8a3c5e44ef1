"""A design from Python gives what `swctt design` writes to PREFIX-design.json."""
import json

import pytest

import swctt
from support import FIT_DECK, run_program


def test_result_is_the_commands_json(tmp_path):
    args = ["--sor", "0.3", "--samples", "50", "--check", "8", "--vary", "TSOAK=2:6:4",
            "--limit", "DAYS=9"]
    process = run_program(["design", "--deck", FIT_DECK, "--out", tmp_path / "plan", *args], tmp_path)
    assert process.returncode == 0, process.stderr
    with open(tmp_path / "plan-design.json", encoding="utf-8") as f:
        expected = json.load(f)
    result = swctt.design(str(FIT_DECK), sor=0.3, samples=50, check=8, vary="TSOAK=2:6:4",
                          limit="DAYS=9")
    assert result == expected
    # DAYS = 1 + TSOAK + 2.999: the soak of 6 days is beyond 9.
    assert [d["within_limits"] for d in result["search"]["designs"]] == [True, False]
    assert result["search"]["best"]["values"] == {"TSOAK": 2.0}
    assert result["check"]["draws"] == 8


def test_options_as_python_data_design_as_their_text():
    as_text = swctt.design(FIT_DECK, sor=0.25, noise="0.5abs", uncertain="PARTK=4:0.2",
                           vary=["TSOAK=2:4:2", "QITOT=250:500:250"], limit="INJECTED=300,DAYS=9",
                           check=0, free="SOR,RATEK")
    as_data = swctt.design(swctt.read_deck(FIT_DECK), sor=0.25, noise="0.5abs",
                           uncertain={"PARTK": (4, 0.2)},
                           vary={"TSOAK": (2, 4, 2), "QITOT": (250, 500, 250)},
                           limit={"INJECTED": 300, "DAYS": 9}, check=0, free=["SOR", "RATEK"])
    del as_text["deck"], as_data["deck"]
    assert as_data == as_text
    sor = as_data["design"]["prediction"]["parameters"][0]
    assert sor["name"] == "SOR"
    assert sor["standard_error"] == pytest.approx((sor["noise_error"] ** 2 + sor["partk_error"] ** 2) ** 0.5)
    assert as_data["noise"] == {"kind": "absolute", "value": 0.5}


def test_usage_errors_raise_value_error_with_the_commands_message():
    with pytest.raises(ValueError, match="'SOR' is not a value of the plan"):
        swctt.design(FIT_DECK, vary="SOR=0.1:0.3:0.1")
    with pytest.raises(ValueError, match="is not a residual oil saturation"):
        swctt.design(FIT_DECK, sor=1.5)
    with pytest.raises(ValueError, match="two ways of one sampling"):
        swctt.design(FIT_DECK, samples=10, sample_every=20)


def test_out_writes_the_commands_files(tmp_path):
    """With out=, the design writes the files `swctt design --out` writes,
    byte for byte, as one result set; an output that is the plan is refused."""
    args = ["--vary", "TSOAK=2:6:2", "--check", "4"]
    process = run_program(["design", "--deck", FIT_DECK, "--out", tmp_path / "cmd", *args],
                          tmp_path)
    assert process.returncode == 0, process.stderr
    swctt.design(str(FIT_DECK), vary="TSOAK=2:6:2", check=4, out=tmp_path / "py")
    for suffix in ("-design.json", "-design.csv", "-design.svg"):
        assert (tmp_path / f"py{suffix}").read_bytes() == (tmp_path / f"cmd{suffix}").read_bytes()
    with open(tmp_path / "py-manifest.json", encoding="utf-8") as f:
        assert json.load(f)["state"] == "complete"
    plan = tmp_path / "p-design.json"
    plan.write_bytes(FIT_DECK.read_bytes())
    with pytest.raises(swctt.Error, match="plan deck"):
        swctt.design(str(plan), check=0, out=tmp_path / "p")
    assert plan.read_bytes() == FIT_DECK.read_bytes()


FIELD_DECK = FIT_DECK.parent / "field-model-base.dat"
FIELD_SCHEDULE = FIT_DECK.parent / "field-model-schedule.yaml"


def test_schedule_runs_the_field_model_as_the_command_does(tmp_path):
    """schedule= gives what `swctt design --schedule` writes, the periods'
    values varied in place of the deck's, and refuses the deck's by name."""
    args = ["--sor", "0.25", "--samples", "40", "--check", "4", "--vary", "DAYS4=2:6:2",
            "--uncertain", "PARTK=4:0.2"]
    process = run_program(["design", "--deck", FIELD_DECK, "--schedule", FIELD_SCHEDULE,
                           "--out", tmp_path / "plan", *args], tmp_path)
    assert process.returncode == 0, process.stderr
    assert process.stdout.startswith(b"field model: the schedule ")
    with open(tmp_path / "plan-design.json", encoding="utf-8") as f:
        expected = json.load(f)
    result = swctt.design(str(FIELD_DECK), sor=0.25, samples=40, check=4, vary={"DAYS4": (2, 6, 2)},
                          uncertain={"PARTK": (4, 0.2)}, schedule=FIELD_SCHEDULE)
    assert result == expected
    assert result["model"] == "field"
    assert "TSOAK" in result["note"]
    # 700 x 1 + 350 x 2.5 bbl produced, the shut-in's days as the grid has them.
    assert result["design"]["totals"]["samples"] == 40
    assert [d["values"] for d in result["search"]["designs"]] == [{"DAYS4": 2.0}, {"DAYS4": 4.0},
                                                                  {"DAYS4": 6.0}]
    periods = result["plan"]["values"]["periods"]
    assert [p["days"] for p in periods] == [0.3, 0.5, 0.5, 4, 1, 0.3, 2.5]
    assert sum(-p["rate"] * p["days"] for p in periods if p["rate"] < 0) == 1575
    with pytest.raises(ValueError, match="TSOAK is the deck's, which the schedule replaces"):
        swctt.design(FIELD_DECK, vary="TSOAK=1:3:1", check=0, schedule=FIELD_SCHEDULE)
    with pytest.raises(ValueError, match="period 5 produces"):
        swctt.design(FIELD_DECK, vary="RATE5=100:200:100", check=0, schedule=FIELD_SCHEDULE)
    with pytest.raises(TypeError, match="schedule is the path"):
        swctt.design(FIELD_DECK, check=0, schedule=3)


def test_uncertain_drift_beside_partk_as_python_data():
    """With a schedule of a drift, uncertain takes DRIFT beside PARTK, as a
    mapping or as the option's comma-separated text; each share stands apart."""
    deck = FIT_DECK.parents[1] / "examples" / "drift_test.dat"
    schedule = FIT_DECK.parents[1] / "examples" / "drift_test.yaml"
    as_text = swctt.design(deck, uncertain="PARTK=4:0.2,DRIFT=0.5:0.25", check=0,
                           schedule=schedule)
    as_data = swctt.design(deck, uncertain={"PARTK": (4, 0.2), "DRIFT": (0.5, 0.25)}, check=0,
                           schedule=str(schedule))
    del as_text["schedule"], as_data["schedule"], as_text["note"], as_data["note"]
    assert as_data == as_text
    assert as_data["drift"]["uncertain"]["sd"] == 0.25
    sor = as_data["design"]["prediction"]["parameters"][0]
    assert sor["drift_error"] > 0 and sor["partk_error"] > 0
    assert sor["standard_error"] == pytest.approx(
        (sor["noise_error"] ** 2 + sor["partk_error"] ** 2 + sor["drift_error"] ** 2) ** 0.5)
    with pytest.raises(ValueError, match="the drift is the field model's"):
        swctt.design(deck, uncertain={"DRIFT": (0.5, 0.25)}, check=0)
