"""What the Python module's tests share: the source tree, the built program
and its outputs."""
import csv
import json
import os
import pathlib
import subprocess

ROOT = pathlib.Path(__file__).resolve().parents[2]
PROGRAM = os.path.abspath(os.environ.get("SWCTT_BINARY", ROOT / "build" / "swctt"))
EXAMPLE = ROOT / "examples" / "two_layers.dat"
# Decks that together show every kind of data set: two layers; a layer
# produced out, a refused data set, a first layer numbered 2; null values,
# repeat counts, '/' and D exponents.
DECKS = [
    EXAMPLE,
    ROOT / "tests" / "e2e" / "decks" / "two_data_sets.dat",
    ROOT / "tests" / "python" / "decks" / "nulls_and_repeats.dat",
]
FIT_DECK = ROOT / "docs" / "fit-example-base.dat"
FIT_DATA = ROOT / "docs" / "fit-example-measured.csv"


def run_program(args, cwd, stdin=b""):
    """Runs the program; returns the finished process (bytes captured)."""
    return subprocess.run([PROGRAM, *map(str, args)], cwd=cwd, input=stdin,
                          capture_output=True, timeout=300, check=False)


def message_of(process):
    """The program's failure message: standard error without the check's
    warning lines, 'swctt: ' and the line end (LF: the scripted mode's)."""
    lines = process.stderr.decode().splitlines(keepends=True)
    text = "".join(line for line in lines if not line.startswith("swctt: warning: "))
    assert text.startswith("swctt: ") and text.endswith("\n") and "\r" not in text, text
    return text[len("swctt: "):-1]


def console_report(deck, directory):
    """The console program's DUNMOL.OUT for `deck` (its exit status must be
    0 or 1), or None when it wrote none."""
    directory.mkdir(parents=True, exist_ok=True)
    process = run_program([deck], directory, stdin=b"\n")
    assert process.returncode in (0, 1), process.stderr
    report = directory / "DUNMOL.OUT"
    return report.read_bytes() if report.exists() else None


def scripted_outputs(deck, directory):
    """The scripted mode's JSON document and CSV rows (dicts of text) for
    `deck`: (json, response rows, layer rows)."""
    directory.mkdir(parents=True, exist_ok=True)
    process = run_program(["--deck", deck, "--report", directory / "R.OUT", "--csv",
                           directory / "run", "--json", directory / "run.json", "--quiet"],
                          directory)
    assert process.returncode == 0, process.stderr
    with open(directory / "run.json", encoding="utf-8") as f:
        document = json.load(f)
    return document, read_csv(directory / "run-response.csv"), read_csv(directory / "run-layers.csv")


def read_csv(path):
    with open(path, newline="", encoding="utf-8") as f:
        return list(csv.DictReader(f))
