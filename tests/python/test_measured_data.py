"""Measured data from Python as the laboratory keeps them: a DataFrame with
text columns and date-times, and the reading options as keywords, read as
the command reads a file (docs/guide/measured-data.md)."""
import csv

import numpy as np
import pandas as pd
import pytest

import swctt
from support import FIT_DATA, FIT_DECK

QPTOT = 500.0  # bbl/day, the example deck's production rate
START = pd.Timestamp("2024-03-18 07:00")


def clean_columns():
    with open(FIT_DATA, newline="", encoding="utf-8") as f:
        rows = list(csv.DictReader(f))
    return {name: [float(row[name]) for row in rows] for name in rows[0]}


@pytest.fixture(scope="module")
def clean():
    return swctt.fit(FIT_DECK, FIT_DATA)


def sor(result):
    return next(p["value"] for p in result["parameters"] if p["name"] == "SOR")


def laboratory_frame(columns):
    """The example's samples as a laboratory's table: its sample numbers and
    remarks, the sampling time (the volume over QPTOT after the start) and
    the compounds' names."""
    n = len(columns["QCUM"])
    return pd.DataFrame({
        "Sample ID": [f"W7-{i + 1:03d}" for i in range(n)],
        "Date": [START + pd.Timedelta(days=q / QPTOT) for q in columns["QCUM"]],
        "EtOAc (mg/L)": columns["CA"],
        "EtOH (mg/L)": columns["CB"],
        "Remarks": ["re-run" if i == 3 else None for i in range(n)],
    })


def test_a_frame_with_text_columns_and_date_times_fits_as_the_clean_file(clean):
    frame = laboratory_frame(clean_columns())
    assert frame["Date"].dtype.kind == "M"  # datetime64
    result = swctt.fit(FIT_DECK, frame, production_start="2024-03-18 07:00")
    assert sor(result) == pytest.approx(sor(clean), abs=1e-9)
    assert result["measured_values"] == clean["measured_values"]
    assert "columns 1 (Sample ID), 5 (Remarks) passed over: no known role (give one with --columns)" \
        in result["notes"]
    assert result["axis"]["header"] == "Date"
    assert result["axis"]["production_start"] == "2024-03-18 07:00"
    # numpy's datetime64 values and a dict of lists read alike.
    as_dict = {key: list(frame[key].to_numpy()) for key in frame}
    assert sor(swctt.fit(FIT_DECK, as_dict, production_start="2024-03-18 07:00")) == \
        pytest.approx(sor(clean), abs=1e-9)


def test_text_cells_of_a_tracer_are_read_as_the_command_reads_them(clean):
    columns = clean_columns()
    frame = pd.DataFrame({"QCUM": columns["QCUM"], "CA": [str(v) for v in columns["CA"]],
                          "CB": columns["CB"]})
    frame.loc[0, "CA"] = "<0.5"
    frame.loc[1, "CA"] = "ND"
    missing = swctt.fit(FIT_DECK, frame)
    assert missing["measured_values"]["CA"] == 98
    assert "2 values below the detection limit (CA 2) read as missing " \
        "(--below-detection missing|zero|half|limit)" in missing["notes"]
    zero = swctt.fit(FIT_DECK, frame, below_detection="zero")
    assert zero["measured_values"]["CA"] == 100
    with pytest.raises(swctt.FitError, match="'ND' gives no detection limit"):
        swctt.fit(FIT_DECK, frame, below_detection="half")


def test_a_rate_log_as_a_mapping_places_the_samples(clean):
    columns = clean_columns()
    # 250 bbl/day, half the deck's rate: a sample at t days stands at 250 t.
    timed = {"hours": [q / QPTOT * 24 * 2 for q in columns["QCUM"]], "CA": columns["CA"],
             "CB": columns["CB"]}
    result = swctt.fit(FIT_DECK, timed, rates={"Time (d)": [0, 10], "Rate": [250, 250]})
    assert result["axis"]["placed_by"] == "the rate log '<rates>' (2 rates, linear between entries)"
    assert sor(result) == pytest.approx(sor(clean), abs=1e-9)


def test_reading_keywords_are_checked_as_the_commands_options_in_their_own_terms():
    cases = [
        (dict(separator="|"), "separator=: '|' is not one of ',', ';' or 'tab'"),
        (dict(below_detection="drop"), "below_detection=: 'drop' is not one of missing, zero, "
                                       "half or limit"),
        (dict(date_order="ymd"), "date_order=: 'ymd' is not one of dmy or mdy"),
        (dict(duplicates="keep"), "duplicates=: 'keep' is not one of average or refuse"),
        (dict(header_row=0), "header_row=: '0' is not a line number from 1"),
        (dict(production_start="noon"), "production_start=: 'noon' is not a date and time"),
    ]
    for keywords, message in cases:
        with pytest.raises(ValueError) as error:
            swctt.fit(FIT_DECK, FIT_DATA, **keywords)
        assert str(error.value).startswith(message), keywords
