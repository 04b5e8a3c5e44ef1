"""Failures become Python exceptions with the program's own message, never a
crash of the interpreter; runs release the interpreter lock."""
import concurrent.futures
import os
import subprocess
import sys

import pytest

import swctt
from support import DECKS, EXAMPLE, FIT_DATA, FIT_DECK, message_of, run_program

GOOD = EXAMPLE.read_text()
FIRST_LAYER = "1  10.0  0.25  0.5  0.2   0.1"


def failing_second_data_set():
    # The first data set runs to its end; the second's layer has no water.
    text = GOOD.replace("10    0", "10    1")
    return text + "0.25 500 500 0.01\n0.5 1 5 3\n4 100\n10 0\n1 10 0 0.5 0.2 0.1\n1 1 1\n"


DECK_CASES = [
    ("missing file", None, swctt.DeckError),
    ("bad value", GOOD.replace(FIRST_LAYER, "1  10.0  0.25  0.5  0.2x  0.1"), swctt.DeckError),
    ("ends early", "\n".join(GOOD.splitlines()[:7]) + "\n", swctt.DeckError),
    ("no water", GOOD.replace(FIRST_LAYER, "1  10.0  0.0  0.5  0.2   0.1"), swctt.RunError),
    ("DT is 0", GOOD.replace("0.01 ", "0    ", 1), swctt.RunError),
    ("second data set fails", failing_second_data_set(), swctt.RunError),
]


@pytest.mark.parametrize("text, error", [case[1:] for case in DECK_CASES],
                         ids=[case[0] for case in DECK_CASES])
def test_failures_raise_with_the_programs_message(text, error, tmp_path):
    deck = tmp_path / "well7.dat"
    if text is not None:
        deck.write_text(text)
    process = run_program(["--deck", deck, "--report", tmp_path / "program.out"], tmp_path)
    assert process.returncode == 1
    with pytest.raises(error) as raised:
        swctt.run(str(deck), report=tmp_path / "module.out")
    assert isinstance(raised.value, swctt.Error)
    assert str(raised.value) == message_of(process)
    module_report = tmp_path / "module.out"
    if error is swctt.DeckError:
        # The whole deck is read before anything runs: no report.
        assert not module_report.exists()
    else:
        # The report keeps the lines written before the failure, as the program's.
        assert module_report.read_bytes() == (tmp_path / "program.out").read_bytes()


def test_a_report_that_cannot_be_written_is_a_run_error(tmp_path):
    report = tmp_path / "no" / "such" / "R.OUT"
    process = run_program(["--deck", EXAMPLE, "--report", report], tmp_path)
    with pytest.raises(swctt.RunError) as raised:
        swctt.run(str(EXAMPLE), report=report)
    assert str(raised.value) == message_of(process)


def fit_message(tmp_path, args):
    """The command's message, after its one prefix 'swctt fit: ': a usage
    error's first line, or a failure's line."""
    process = run_program(["fit", "--deck", FIT_DECK, "--out", tmp_path / "out", *args], tmp_path)
    assert process.returncode in (1, 2)
    text = process.stderr.decode()
    assert text.startswith("swctt fit: "), text
    return text[len("swctt fit: "):].splitlines()[0]


def write_data(tmp_path, text):
    path = tmp_path / "measured.csv"
    path.write_text(text)
    return path


# Each case: the keywords, the command's options, the data, the error, and
# the command's option as Python names it (its message's only difference).
FIT_CASES = [
    ("unknown name", {"free": "SOR,BOGUS"}, ["--free", "SOR,BOGUS"], None, ValueError, None),
    ("bounds upside down", {"bounds": "SOR=0.5:0.1"}, ["--bounds", "SOR=0.5:0.1"], None,
     ValueError, ("--bounds", "bounds=")),
    ("bad weights", {"weights": "heavy"}, ["--weights", "heavy"], None, ValueError,
     ("--weights", "weights=")),
    ("missing data file", {}, [], "missing", swctt.FitError, None),
    ("volumes not increasing", {}, [], "QCUM,CA,CB\n2,1,1\n1,1,1\n", swctt.FitError, None),
    ("RATEK without B", {}, [], "QCUM,CA\n2,1\n5,2\n9,1\n", swctt.FitError,
     ("--columns '", "columns='")),
]


@pytest.mark.parametrize("kwargs, options, data, error, renamed", [case[1:] for case in FIT_CASES],
                         ids=[case[0] for case in FIT_CASES])
def test_fit_failures_raise_with_the_commands_message(kwargs, options, data, error, renamed,
                                                      tmp_path):
    if data is None:
        path = FIT_DATA
    elif data == "missing":
        path = tmp_path / "missing.csv"
    else:
        path = write_data(tmp_path, data)
    expected = fit_message(tmp_path, ["--data", path, *options])
    if renamed:
        assert renamed[0] in expected, expected
        expected = expected.replace(renamed[0], renamed[1])
    with pytest.raises(error) as raised:
        swctt.fit(str(FIT_DECK), str(path), **kwargs)
    assert str(raised.value) == expected


@pytest.mark.parametrize("call, error, message", [
    (lambda: swctt.read_deck(42), TypeError, "a deck is a swctt.Deck, a path or deck text"),
    (lambda: swctt.run(EXAMPLE, report=3), TypeError, "report is a path"),
    (lambda: swctt.run(EXAMPLE, threads=0), ValueError,
     r"^threads: '0' is not a thread count \(a whole number from 1 to 1024\)$"),
    (lambda: swctt.run(EXAMPLE, threads=1025), ValueError, "threads: '1025' is not a thread count"),
    (lambda: swctt.run(EXAMPLE, threads="2"), TypeError, "threads is an int, or None"),
    (lambda: swctt.fit(FIT_DECK, FIT_DATA, threads=-1), ValueError, "threads: '-1' is not"),
    (lambda: swctt.fit(FIT_DECK, 3), TypeError, "data is the path of a CSV file or a mapping"),
    (lambda: swctt.fit(FIT_DECK, FIT_DATA, max_iterations=0), ValueError, "max_iterations"),
    (lambda: swctt.fit(FIT_DECK, {"QCUM": [1, 2], "CA": [1]}), ValueError, "not of one length"),
    (lambda: swctt.fit(swctt.Deck(), FIT_DATA), swctt.DeckError, "deck '<deck>' has no data set"),
])
def test_wrong_arguments_raise(call, error, message):
    with pytest.raises(error, match=message):
        call()


@pytest.mark.parametrize("deck", DECKS, ids=[deck.stem for deck in DECKS])
def test_threads_give_the_same_results(deck, tmp_path):
    expected = swctt.run(deck, threads=1, report=tmp_path / "one.out").json()
    for threads in (None, 2, 8):
        report = tmp_path / f"{threads}.out"
        assert swctt.run(deck, threads=threads, report=report).json() == expected
        assert report.read_bytes() == (tmp_path / "one.out").read_bytes()


def test_threads_default_to_the_programs_variable(monkeypatch):
    monkeypatch.setenv("SWCTT_THREADS", "many")
    with pytest.raises(ValueError, match="^SWCTT_THREADS: 'many' is not a thread count"):
        swctt.run(EXAMPLE)
    monkeypatch.setenv("SWCTT_THREADS", "3")
    assert swctt.run(EXAMPLE).json() == swctt.run(EXAMPLE, threads=1).json()


def test_python_threads_run_decks_side_by_side():
    decks = []
    for i in range(8):
        deck = swctt.read_deck(EXAMPLE)
        deck.data_sets[0].layers[0].SOR = 0.1 + 0.02 * i
        decks.append(deck)
    serial = [swctt.run(deck).json() for deck in decks]
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        parallel = list(pool.map(lambda deck: swctt.run(deck).json(), decks))
    assert parallel == serial


# A run whose report is a FIFO waits in open() until someone reads it. The
# main thread becomes that reader once the run's thread is seen waiting
# there, which it can only see (and do) while the run has released the
# interpreter lock; a run that held it would hang, caught by the timeout.
HOLDS_NO_LOCK = """
import os, sys, threading, time
import swctt
fifo, deck, copy = sys.argv[1:4]
os.mkfifo(fifo)
result = {}
thread = threading.Thread(target=lambda: result.update(run=swctt.run(deck, report=fifo)))
thread.start()
task = f"/proc/self/task/{thread.native_id}"
def waiting_in_open():
    with open(task + "/wchan") as f:
        if f.read().strip() == "wait_for_partner":
            return True
    with open(task + "/syscall") as f:
        return f.read().startswith("257 ")  # openat
while not waiting_in_open():
    time.sleep(0.001)
with open(fifo, "rb") as f, open(copy, "wb") as out:
    out.write(f.read())
thread.join()
print(result["run"].data_sets[0].continued_beta)
"""


@pytest.mark.skipif(not os.path.exists("/proc/self/task"), reason="needs /proc")
def test_a_run_releases_the_interpreter_lock(tmp_path):
    process = subprocess.run([sys.executable, "-c", HOLDS_NO_LOCK, str(tmp_path / "report.fifo"),
                              str(EXAMPLE), str(tmp_path / "read.out")], capture_output=True,
                             text=True, timeout=120, env=os.environ, check=False)
    assert process.returncode == 0, process.stderr
    run = swctt.run(EXAMPLE, report=tmp_path / "R.OUT")
    assert (tmp_path / "read.out").read_bytes() == (tmp_path / "R.OUT").read_bytes()
    assert float(process.stdout) == run.data_sets[0].continued_beta


# A child made by fork() after runs on a pool has none of the pool's threads,
# and the pool's locks may be in any state there: it must run on pools of its
# own (a child that used its parent's hung, caught by the timeout).
RUNS_IN_FORKED_CHILDREN = """
import multiprocessing, sys
import swctt
def beta(sor):
    deck = swctt.read_deck(sys.argv[1])
    deck.data_sets[0].layers[0].SOR = sor
    return swctt.run(deck, threads=4).data_sets[0].continued_beta
parent = [beta(sor) for sor in (0.1, 0.2, 0.3)]
with multiprocessing.get_context("fork").Pool(3) as pool:
    children = pool.map(beta, (0.1, 0.2, 0.3))
print(children == parent)
"""


def test_forked_children_run_on_pools_of_their_own():
    process = subprocess.run([sys.executable, "-c", RUNS_IN_FORKED_CHILDREN, str(EXAMPLE)],
                             capture_output=True, text=True, timeout=120, env=os.environ,
                             check=False)
    assert process.returncode == 0, process.stderr
    assert process.stdout == "True\n"
