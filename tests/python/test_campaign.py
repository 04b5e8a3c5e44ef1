"""Campaigns: many tests fitted from one file, on the local pool or a Dask
cluster of worker processes on the loopback, with the same results to the
bit; a worker killed mid-campaign, a failing test and a resumed campaign."""
import csv
import json
import os
import pathlib
import random
import re
import signal
import subprocess
import sys
import threading
import time
import xml.etree.ElementTree as ElementTree

import pytest

import swctt
from support import FIT_DECK, PROGRAM, ROOT

distributed = pytest.importorskip("distributed")
yaml = pytest.importorskip("yaml")
campaigns = pytest.importorskip("swctt.campaigns")
CampaignError = campaigns.CampaignError

# The tests' true SOR: each data set is the base deck's response at that SOR
# (RATEK 0.1), sampled every third step, with normal noise of 2 % of each
# tracer's peak.
TRUTH = {"W-1": 0.15, "W-2": 0.22, "W-3": 0.28, "W-4": 0.33, "W-5": 0.19}
RATEK = 0.1
NOISE = 0.02
# Files of a test beside its record, for a fit with a Monte Carlo loop.
FIT_FILES = ["-fit.json", "-fitted.dat", "-fit.csv", "-fit.svg", "-ensemble.csv",
             "-uncertainty.svg", "-campaign.json"]


def synthetic_data(path, sor, seed):
    deck = swctt.read_deck(FIT_DECK)
    layer = deck.data_sets[0].layers[0]
    layer.SOR, layer.RATEK = sor, RATEK
    run = swctt.run(deck).data_sets[0]
    rng = random.Random(seed)
    peak_a, peak_b = max(run.CAAVE), max(run.CBAVE)
    with open(path, "w", encoding="utf-8") as f:
        f.write("QCUM,CA,CB\n")
        for k in range(1, len(run.QCUM), 3):
            volume = run.QCUM[k] - run.QSTEP[k] / 2  # the step's middle, where its mean stands
            f.write(f"{volume!r},{run.CAAVE[k] + rng.gauss(0, NOISE * peak_a)!r},"
                    f"{run.CBAVE[k] + rng.gauss(0, NOISE * peak_b)!r}\n")


@pytest.fixture(scope="module")
def campaign_file(tmp_path_factory):
    """Five wells (one with PARTK uncertain, one linearised only) and one
    whose data cannot be read."""
    folder = tmp_path_factory.mktemp("campaign")
    (folder / "decks").mkdir()
    (folder / "decks" / "base.dat").write_bytes(FIT_DECK.read_bytes())
    tests = []
    for i, (name, sor) in enumerate(TRUTH.items()):
        synthetic_data(folder / f"{name}.csv", sor, seed=i + 1)
        tests.append({"name": name, "deck": "decks/base.dat", "data": f"{name}.csv"})
    tests[1]["fit"] = {"uncertain": {"PARTK": [4, 0.2]}}
    tests[4]["fit"] = {"bootstrap": None}
    (folder / "bad.csv").write_text("QCUM,CA,CB\n2.5,1.4,0.8\n7.5,high,0.7\n")
    tests.insert(3, {"name": "W-bad", "deck": "decks/base.dat", "data": "bad.csv"})
    document = {"defaults": {"seed": 11, "fit": {"free": "SOR,RATEK", "bootstrap": 12}},
                "tests": tests}
    path = folder / "field.yaml"
    path.write_text(yaml.safe_dump(document, sort_keys=False))
    return path


@pytest.fixture(scope="module")
def local_run(campaign_file, tmp_path_factory):
    out = tmp_path_factory.mktemp("local")
    rows = swctt.campaign(str(campaign_file), out=out, progress=False)
    return out, rows


def comparable(rows):
    return [{k: v for k, v in row.items() if k not in ("wall_time_s", "resumed")} for row in rows]


def files_of_a_test(out, name):
    """The files the test wrote, of those a fit can write."""
    return [p for p in (out / name / f"{name}{suffix}" for suffix in FIT_FILES) if p.exists()]


def assert_same_results(out, other):
    """Every test's files the same, byte for byte, but for the folder that
    the fit's JSON names its files by."""
    with open(out / "campaign.json", encoding="utf-8") as f:
        expected = json.load(f)
    with open(other / "campaign.json", encoding="utf-8") as f:
        got = json.load(f)
    assert comparable(got["tests"]) == comparable(expected["tests"])
    for name in TRUTH:
        mine_files, their_files = files_of_a_test(out, name), files_of_a_test(other, name)
        assert [p.name for p in mine_files] == [p.name for p in their_files]
        for mine, theirs in zip(mine_files, their_files):
            if mine.name.endswith("-campaign.json"):
                records = [json.loads(p.read_text()) for p in (mine, theirs)]
                for record in records:
                    record["rows"] = comparable(record["rows"])
                    del record["outputs"][f"{name}-fit.json"]  # it names its folder
                assert records[0] == records[1]
            elif mine.name.endswith("-fit.json"):
                assert mine.read_text().replace(str(out), "OUT") == \
                    theirs.read_text().replace(str(other), "OUT"), mine.name
            else:
                assert mine.read_bytes() == theirs.read_bytes(), mine.name


def test_local_campaign_fits_every_test_and_records_the_failure(local_run, campaign_file):
    out, rows = local_run
    assert [row["test"] for row in rows] == ["W-1", "W-2", "W-3", "W-bad", "W-4", "W-5"]
    by_name = {row["test"]: row for row in rows}
    for name, truth in TRUTH.items():
        row = by_name[name]
        assert row["status"] == "ok", row
        assert row["layer"] is None
        assert row["sor_p50"] == pytest.approx(truth, abs=0.01), name
        assert row["sor_p5"] < row["sor_p50"] < row["sor_p95"], name
        files = files_of_a_test(out, name)
        assert len(files) == len(FIT_FILES) - 2 * (name == "W-5"), files
    # TPROD 2.999 days at DT 0.01 is not a whole number of steps, at any fitted value.
    for name in TRUTH:
        assert by_name[name]["check_warnings"][0].startswith("data set 1: partial-step: "), name
    assert by_name["W-1"]["method"] == "Monte Carlo, 12 draws of data noise"
    assert by_name["W-2"]["method"] == "Monte Carlo, 12 draws of data noise and PARTK"
    assert by_name["W-5"]["method"] == "linearised"
    # PARTK known to 5 % widens the interval well beyond the noise's.
    width = {name: by_name[name]["sor_p95"] - by_name[name]["sor_p5"] for name in TRUTH}
    assert width["W-2"] > 3 * width["W-3"]
    bad = by_name["W-bad"]
    assert bad["status"] == "failed" and bad["sor_p50"] is None
    assert "bad.csv" in bad["message"] and "line 3" in bad["message"], bad["message"]
    assert not (out / "W-bad" / "W-bad-campaign.json").exists()

    with open(out / "campaign.json", encoding="utf-8") as f:
        document = json.load(f)
    assert document["counts"] == {"tests": 6, "ok": 5, "not_converged": 0, "undetermined": 0,
                                  "failed": 1, "resumed": 0, "not_run": 0}
    assert document["tests"] == rows
    with open(out / "campaign.csv", newline="", encoding="utf-8") as f:
        table = list(csv.DictReader(f))
    assert [r["test"] for r in table] == [row["test"] for row in rows]
    for r, row in zip(table, rows):
        assert r["status"] == row["status"]
        if row["status"] == "ok":  # white noise: the residuals' tests find nothing
            assert [t["systematic"] for t in row["model_error"]["residual_tests"]] == [False] * 2
            assert re.fullmatch(r"CA: random \(runs p [0-9.e-]+, lag-1 p [0-9.e-]+, trend p "
                                r"[0-9.e-]+\) \| CB: random \(.*\)", r["model_error"]), r

        if row["sor_p50"] is not None:
            assert float(r["sor_p5"]) == row["sor_p5"] and float(r["sor_p95"]) == row["sor_p95"]
    chart = ElementTree.parse(out / "campaign.svg").getroot()
    ns = "{http://www.w3.org/2000/svg}"
    texts = [t.text for t in chart.iter(ns + "text")]
    assert all(name in texts for name in by_name) and "failed" in texts
    # A dot per fitted test, and the legend's, a method each.
    assert len(list(chart.iter(ns + "circle"))) == len(TRUTH) + len(campaigns.METHOD_COLOURS)
    assert not [p for p in out.rglob(".*") if p.is_file()]


def start_cluster():
    return distributed.LocalCluster(n_workers=3, threads_per_worker=1, processes=True,
                                    host="127.0.0.1", dashboard_address=None,
                                    silence_logs=50)


def test_cluster_gives_the_local_results_to_the_bit(local_run, campaign_file, tmp_path):
    out, _ = local_run
    with start_cluster() as cluster, distributed.Client(cluster) as client:
        rows = swctt.campaign(str(campaign_file), out=tmp_path / "py", client=client,
                              progress=False)
        placed = client.run(os.getpid)
        # The command line, on the same cluster by its scheduler's address,
        # its bootstraps of 12 in blocks of 5 draws.
        process = campaign_command([campaign_file, "--out", tmp_path / "cli", "--scheduler",
                                    cluster.scheduler_address, "--block-draws", "5", "--quiet"])
        _, stderr = process.communicate(timeout=120)
        assert process.returncode == 1, stderr  # W-bad failed
    assert len(set(placed.values())) == 3
    assert [row["test"] for row in rows] == ["W-1", "W-2", "W-3", "W-bad", "W-4", "W-5"]
    assert_same_results(out, tmp_path / "py")
    assert_same_results(out, tmp_path / "cli")
    with open(tmp_path / "cli" / "campaign.json", encoding="utf-8") as f:
        assert json.load(f)["scheduler"] == cluster.scheduler_address


def test_large_loops_run_in_blocks_of_draws_with_the_local_results_to_the_bit(
        local_run, campaign_file, tmp_path):
    """Blocks of 5 draws: each test's bootstrap of 12 (W-2's three loops:
    every source, the noise alone, PARTK alone) runs as 3 tasks of its
    draws (5, 5 and 2) beside the test's own, which joins them."""
    out, _ = local_run
    assert campaigns.draw_blocks({"kind": "fit", "options": {"bootstrap": 12}}, 5) == \
        [(0, 5), (5, 10), (10, 12)]
    assert campaigns.draw_blocks({"kind": "fit", "options": {"bootstrap": None}}, 5) == []
    with start_cluster() as cluster, distributed.Client(cluster) as client:
        rows = swctt.campaign(str(campaign_file), out=tmp_path, client=client, progress=False,
                              block_draws=5)
        log = client.run_on_scheduler(
            lambda dask_scheduler: [(t[0], t[2]) for t in dask_scheduler.transition_log])
    assert [row["test"] for row in rows] == ["W-1", "W-2", "W-3", "W-bad", "W-4", "W-5"]
    assert_same_results(out, tmp_path)
    blocks = {match.groups() for key, finish in log if finish == "memory"
              for match in [re.fullmatch(r"swctt-draws-(.+)-(\d+)-(\d+)-[0-9a-f]{12}", key)]
              if match}
    # W-5 has no bootstrap; W-bad's blocks fail to fit, and the test fails whole.
    assert blocks == {(f"W-{n}", first, last) for n in (1, 2, 3, 4, "bad")
                      for first, last in (("0", "5"), ("5", "10"), ("10", "12"))}
    with pytest.raises(ValueError, match="block_draws"):
        swctt.campaign(str(campaign_file), out=tmp_path, block_draws=0)


# Each test a task; and each bootstrap in blocks of 5 draws, the tasks that
# start first.
@pytest.mark.parametrize("block_draws", [campaigns.BLOCK_DRAWS, 5])
def test_a_worker_killed_mid_campaign_loses_and_repeats_nothing(local_run, campaign_file,
                                                                   tmp_path, block_draws):
    out, _ = local_run
    with start_cluster() as cluster, distributed.Client(cluster) as client:
        pids = client.run(os.getpid)
        outcome = {}
        thread = threading.Thread(target=lambda: outcome.update(rows=swctt.campaign(
            str(campaign_file), out=tmp_path, client=client, progress=False,
            block_draws=block_draws)))
        thread.start()
        victim = None
        deadline = time.monotonic() + 60
        while victim is None and time.monotonic() < deadline:
            busy = [worker for worker, keys in client.processing().items() if keys]
            victim = busy[0] if busy else None
            time.sleep(0.01)
        assert victim is not None, "no test started on the cluster"
        os.kill(pids[victim], signal.SIGKILL)
        thread.join(timeout=120)
        assert not thread.is_alive()
        # The nanny started a new worker in the killed one's place.
        assert pids[victim] not in client.run(os.getpid).values()
        log = client.run_on_scheduler(
            lambda dask_scheduler: [(t[0], t[2]) for t in dask_scheduler.transition_log])
    # The test the killed worker was running ran again elsewhere.
    started = [key for key, finish in log if finish == "processing"]
    again = {key for key in started if started.count(key) > 1}
    assert again, log
    if block_draws == 5:  # a block of draws among what ran again
        assert any(key.startswith("swctt-draws-") for key in again), again
    rows = outcome["rows"]
    assert [row["test"] for row in rows] == ["W-1", "W-2", "W-3", "W-bad", "W-4", "W-5"]
    assert_same_results(out, tmp_path)
    assert not [p for p in tmp_path.rglob(".*") if p.is_file()]


def campaign_command(args, stderr_to=subprocess.PIPE, program=None):
    """`python3 -m swctt campaign ARGS`, or the program's own `swctt campaign`."""
    command = [program, "campaign"] if program else [sys.executable, "-m", "swctt", "campaign"]
    return subprocess.Popen(command + [str(a) for a in args], stdout=subprocess.PIPE,
                            stderr=stderr_to)


def test_usage_errors_of_the_command_run_nothing(campaign_file, tmp_path):
    for args, message in ((["--block-draws", "0"], b"--block-draws: a whole number >= 1"),
                          (["--threads", "0"], b"--threads: a whole number from 1 to 1024")):
        process = campaign_command([campaign_file, "--out", tmp_path / "out", *args])
        _, stderr = process.communicate(timeout=60)
        assert process.returncode == 2 and message in stderr, stderr
    assert not (tmp_path / "out").exists()


def test_resume_reruns_only_what_is_missing_or_changed(local_run, campaign_file, tmp_path):
    out, _ = local_run
    # One test at a time, stopped outright once two tests are done.
    process = campaign_command([campaign_file, "--out", tmp_path, "--threads", "1", "--quiet"],
                               program=PROGRAM)
    records = []
    deadline = time.monotonic() + 60
    while len(records) < 2 and process.poll() is None and time.monotonic() < deadline:
        records = list(tmp_path.glob("*/*-campaign.json"))
        time.sleep(0.005)
    process.kill()
    process.wait()
    done = sorted(p.parent.name for p in tmp_path.glob("*/*-campaign.json"))
    assert 2 <= len(done) < len(TRUTH), done
    stamps = {name: os.stat(tmp_path / name / f"{name}-fit.json").st_mtime_ns for name in done}

    process = campaign_command([campaign_file, "--out", tmp_path, "--resume"])
    stdout, stderr = process.communicate(timeout=120)
    assert process.returncode == 1, stderr  # W-bad fails again
    with open(tmp_path / "campaign.json", encoding="utf-8") as f:
        rows = json.load(f)["tests"]
    assert sorted(row["test"] for row in rows if row["resumed"]) == done
    for name in done:
        assert os.stat(tmp_path / name / f"{name}-fit.json").st_mtime_ns == stamps[name]
    assert_same_results(out, tmp_path)

    # A changed data file, and an output cut short: those two run again.
    changed, cut = [name for name in TRUTH if name in done][:1] + \
        [name for name in TRUTH if name not in done][:1]
    synthetic_data(campaign_file.parent / f"{changed}.csv", TRUTH[changed], seed=99)
    try:
        fit_csv = tmp_path / cut / f"{cut}-fit.csv"
        fit_csv.write_bytes(fit_csv.read_bytes()[:100])
        rows = swctt.campaign(str(campaign_file), out=tmp_path, resume=True, progress=False)
    finally:
        synthetic_data(campaign_file.parent / f"{changed}.csv", TRUTH[changed],
                       seed=list(TRUTH).index(changed) + 1)
    rerun = sorted(row["test"] for row in rows if not row["resumed"])
    assert rerun == sorted([changed, cut, "W-bad"])


def test_campaign_files_that_cannot_run(tmp_path):
    cases = [
        ("tests: []\n", "the list of tests is empty"),
        ("tests:\n - {name: a, deck: d.dat}\n", "test 'a': no data"),
        ("tests:\n - {name: ../a, deck: d.dat, data: m.csv}\n", "name is letters"),
        ("tests:\n - {name: a, deck: d.dat, data: m.csv}\n - {name: a, deck: d.dat, data: m.csv}\n",
         "a second test of that name"),
        ("tests:\n - {name: campaign.csv, deck: d.dat, data: m.csv}\n",
         "the name of the campaign's own campaign.csv"),
        ("tests:\n - {name: a, deck: d.dat, data: m.csv, fit: {out: x}}\n",
         "'out' is the campaign's own"),
        ("tests:\n - {name: a, deck: missing.dat, data: m.csv}\n",
         "deck 'missing.dat' cannot be read"),
        ("defaults: {sead: 1}\ntests: []\n", "unknown key 'sead'"),
        ("tests:\n - {name: a, deck: d.dat, data: m.csv, design: {}}\n",
         "a design plans a test: no data and no fit"),
        ("tests: [\n", "not valid YAML"),
        ("tests:\n - {name: a, deck: d.dat, data: m.csv, schedule: gone.yaml}\n",
         "test 'a': schedule 'gone.yaml' cannot be read"),
        ("tests:\n - {name: a, deck: d.dat, data: m.csv, schedule: [s.yaml]}\n",
         "schedule is a path, not"),
    ]
    (tmp_path / "d.dat").write_bytes(FIT_DECK.read_bytes())
    (tmp_path / "m.csv").write_text("QCUM,CA\n1,1\n")
    for text, message in cases:
        path = tmp_path / "c.yaml"
        path.write_text(text)
        with pytest.raises(CampaignError, match=message):
            swctt.campaign(str(path), out=tmp_path / "out")


def test_progress_shows_a_line_per_test_on_a_terminal_only(campaign_file, tmp_path):
    import pty
    primary, secondary = pty.openpty()
    process = campaign_command([campaign_file, "--out", tmp_path / "tty", "--resume"],
                               stderr_to=secondary)
    os.close(secondary)
    shown = b""
    while True:
        try:
            chunk = os.read(primary, 4096)
        except OSError:  # the terminal's other side closed
            break
        if not chunk:
            break
        shown += chunk
    process.wait(timeout=60)
    os.close(primary)
    lines = shown.decode().splitlines()
    assert len(lines) == 6, lines
    assert [line.split("] ")[0] for line in lines] == [f"[{k}/6" for k in range(1, 7)]
    assert any(re.fullmatch(r"\[\d/6\] W-1: ok, SOR 0\.1\d* \(0\.1\d* \.\. 0\.1\d*\) "
                            r"\(\d+\.\d s\)", line) for line in lines), lines
    assert any("W-bad: failed: " in line for line in lines), lines
    # The same campaign resumed with standard error not a terminal: silent.
    process = campaign_command([campaign_file, "--out", tmp_path / "tty", "--resume"])
    stdout, stderr = process.communicate(timeout=60)
    assert stderr == b"" and stdout == b"6 tests, 1 failed (W-bad)\n"


def test_the_example_campaign_runs_as_the_guide_shows_and_alike_on_a_cluster(tmp_path,
                                                                             monkeypatch):
    """docs/guide/campaigns.md's example runs as shown, and makes the guide's
    chart; on a LocalCluster the example gives the same table; every well's
    P5 .. P95 holds its true SOR (examples/campaign-data/make_data.py)."""
    import doctest
    guide = ROOT / "docs" / "guide" / "campaigns.md"
    (tmp_path / "examples").symlink_to(ROOT / "examples")
    monkeypatch.chdir(tmp_path)
    test = doctest.DocTestParser().get_doctest(guide.read_text(encoding="utf-8"), {}, guide.name,
                                               str(guide), 0)
    assert len(test.examples) == 3
    runner = doctest.DocTestRunner()
    runner.run(test)
    assert runner.summarize(verbose=False).failed == 0
    local = tmp_path / "out" / "campaign"
    assert (local / "campaign.svg").read_bytes() == \
        (ROOT / "docs" / "campaign-example.svg").read_bytes()

    with start_cluster() as cluster, distributed.Client(cluster) as client:
        swctt.campaign("examples/campaign.yaml", out=tmp_path / "cluster", client=client,
                       progress=False, threads=3)
    tables = [json.loads((d / "campaign.json").read_text())["tests"]
              for d in (local, tmp_path / "cluster")]
    assert comparable(tables[0]) == comparable(tables[1])
    truth = {"W-11": 0.18, "W-12": 0.24, "W-14": 0.31, "W-17": 0.27, "W-20-plan": 0.25}
    assert [row["test"] for row in tables[0]] == list(truth)
    for row in tables[0]:
        assert row["status"] == "ok"
        assert row["sor_p5"] < truth[row["test"]] < row["sor_p95"], row
    assert [row["method"] for row in tables[0]] == \
        ["Monte Carlo, 100 draws of data noise and PARTK"] * 3 + \
        ["Monte Carlo, 100 draws of PARTK", "design"]
    # BETA = PARTK SOR / (1 - SOR) is what the curves fix, so PARTK known to
    # 7.5 % alone spreads SOR by SOR (1 - SOR) 0.075: W-17's P5 .. P95 is
    # 2 x 1.645 of that; the noise adds little to the others'.
    widths = {row["test"]: row["sor_p95"] - row["sor_p5"] for row in tables[0]}
    assert widths["W-17"] == pytest.approx(2 * 1.645 * 0.27 * 0.73 * 0.075, rel=0.15)
    assert widths["W-12"] == pytest.approx(2 * 1.645 * 0.24 * 0.76 * 0.075, rel=0.2)
    assert widths["W-20-plan"] < widths["W-17"] / 5  # the plan's, with PARTK exact


def test_ctrl_c_leaves_the_table_of_what_is_done(campaign_file, tmp_path):
    process = campaign_command([campaign_file, "--out", tmp_path, "--threads", "1", "--quiet"])
    deadline = time.monotonic() + 60
    while not list(tmp_path.glob("*/*-campaign.json")) and time.monotonic() < deadline:
        time.sleep(0.005)
    process.send_signal(signal.SIGINT)
    _, stderr = process.communicate(timeout=60)
    assert process.returncode == 130, stderr
    assert stderr.decode().endswith("swctt campaign: interrupted; --resume runs what is missing\n")
    document = json.loads((tmp_path / "campaign.json").read_text())
    done = [row["test"] for row in document["tests"]]
    assert done and document["not_run"]
    assert sorted(done + document["not_run"]) == sorted(list(TRUTH) + ["W-bad"])
    assert document["counts"]["not_run"] == len(document["not_run"])


def test_a_row_per_layer_when_the_layers_sor_are_fitted_apart(tmp_path):
    """The example deck's two layers hold SOR 0.2 and 0.25: fitted apart,
    a row each; fitted as one, a row for all."""
    deck = swctt.read_deck(ROOT / "examples" / "two_layers.dat")
    (tmp_path / "two.dat").write_text(deck.text())
    run = swctt.run(deck).data_sets[0]
    rng = random.Random(5)
    peak_a, peak_b = max(run.CAAVE), max(run.CBAVE)
    lines = ["QCUM,CA,CB"] + [
        f"{run.QCUM[k] - run.QSTEP[k] / 2!r},{run.CAAVE[k] + rng.gauss(0, 0.01 * peak_a)!r},"
        f"{run.CBAVE[k] + rng.gauss(0, 0.01 * peak_b)!r}" for k in range(0, len(run.QCUM), 2)]
    (tmp_path / "two.csv").write_text("\n".join(lines) + "\n")
    (tmp_path / "c.yaml").write_text(
        "tests:\n"
        " - {name: apart, deck: two.dat, data: two.csv, fit: {free: 'SOR1,SOR2,RATEK', "
        "bootstrap: 8}}\n"
        " - {name: shared, deck: two.dat, data: two.csv}\n")
    rows = swctt.campaign(str(tmp_path / "c.yaml"), out=tmp_path / "out", progress=False)
    assert [(row["test"], row["layer"]) for row in rows] == [("apart", 1), ("apart", 2),
                                                              ("shared", None)]
    assert rows[0]["sor_p50"] == pytest.approx(0.2, abs=0.01)
    assert rows[1]["sor_p50"] == pytest.approx(0.25, abs=0.01)
    assert rows[2]["method"] == "linearised" and 0.2 < rows[2]["sor_p50"] < 0.25
    chart = (tmp_path / "out" / "campaign.svg").read_text()
    assert "apart (layer 1)" in chart and "apart (layer 2)" in chart


def test_a_planned_test_is_designed_with_its_files(tmp_path):
    """A test with design options and no data: the design's files, and a row
    of the SOR designed for with -+ 1.645 of its predicted standard error."""
    (tmp_path / "plan.dat").write_bytes(FIT_DECK.read_bytes())
    (tmp_path / "c.yaml").write_text(
        "defaults: {design: {check: 0}}\n"
        "tests:\n - {name: P-1, deck: plan.dat, design: {sor: 0.3, samples: 40}}\n")
    (row,) = swctt.campaign(str(tmp_path / "c.yaml"), out=tmp_path / "out", progress=False)
    design = json.loads((tmp_path / "out" / "P-1" / "P-1-design.json").read_text())
    error = design["design"]["prediction"]["sor_standard_error"]
    assert (row["method"], row["status"], row["sor_p50"]) == ("design", "ok", 0.3)
    assert row["sor_p5"] == pytest.approx(0.3 - 1.6448536 * error, rel=1e-6)
    assert row["sor_p95"] == pytest.approx(0.3 + 1.6448536 * error, rel=1e-6)
    # The design's files as swctt.design writes them (no simulated tests: no seed in them).
    record = json.loads((tmp_path / "out" / "P-1" / "P-1-campaign.json").read_text())
    swctt.design(str(tmp_path / "plan.dat"), sor=0.3, samples=40, check=0,
                 out=tmp_path / "alone")
    for suffix in ("-design.csv", "-design.svg"):
        assert (tmp_path / "out" / "P-1" / f"P-1{suffix}").read_bytes() == \
            (tmp_path / f"alone{suffix}").read_bytes()
    assert record["rows"][0]["check_warnings"][0].startswith("data set 1: partial-step: ")


@pytest.mark.filterwarnings("ignore:the best design lies on the edge of the grid")
def test_a_planned_test_with_a_schedule_is_designed_on_the_field_model(tmp_path):
    """A planned test that names a schedule: its design is swctt.design's on
    the field model (the schedule's periods as plan values), file for file,
    and differs from the same plan on the deck model."""
    docs = ROOT / "docs"
    for name in ("field-model-base.dat", "field-model-schedule.yaml"):
        (tmp_path / name).write_bytes((docs / name).read_bytes())
    options = {"sor": 0.25, "samples": 40, "check": 0, "vary": "DAYS4=2:6:2"}
    plan = {"deck": "field-model-base.dat", "design": options}
    document = {"tests": [dict(plan, name="field", schedule="field-model-schedule.yaml"),
                          dict(plan, name="deck", design=dict(options, vary="TSOAK=2:6:2"))]}
    (tmp_path / "c.yaml").write_text(yaml.safe_dump(document, sort_keys=False))
    rows = {row["test"]: row for row in swctt.campaign(str(tmp_path / "c.yaml"),
                                                       out=tmp_path / "out", progress=False)}
    assert rows["field"]["status"] == "ok", rows["field"]["message"]
    alone = swctt.design(str(tmp_path / "field-model-base.dat"),
                         schedule=str(tmp_path / "field-model-schedule.yaml"),
                         out=str(tmp_path / "alone"), **options)
    assert alone["model"] == "field"
    for suffix in ("-design.csv", "-design.svg"):
        assert (tmp_path / "out" / "field" / f"field{suffix}").read_bytes() == \
            (tmp_path / f"alone{suffix}").read_bytes(), suffix
    designed = json.loads((tmp_path / "out" / "field" / "field-design.json").read_text())
    deck = json.loads((tmp_path / "out" / "deck" / "deck-design.json").read_text())
    assert (designed["model"], deck["model"]) == ("field", "deck")
    error = designed["design"]["prediction"]["sor_standard_error"]
    assert error != deck["design"]["prediction"]["sor_standard_error"]
    assert rows["field"]["sor_p95"] == pytest.approx(0.25 + 1.6448536 * error, rel=1e-6)


def test_a_test_with_a_schedule_is_fitted_with_the_field_model(tmp_path):
    """The field model's validation test (made by it at SOR 0.25 as its
    schedule says): with its schedule the test is the field model's fit, its
    files those of swctt.fit(schedule=) to the byte; without it the deck
    model misfits the same data; a broken schedule fails its test alone; an
    edited schedule reruns its test on resume."""
    docs = ROOT / "docs"
    for name in ("field-model-base.dat", "field-model-measured.csv", "field-model-schedule.yaml"):
        (tmp_path / name).write_bytes((docs / name).read_bytes())
    (tmp_path / "broken.yaml").write_text("periods:\n  - {days: 1}\n")
    options = {"free": "SOR", "bootstrap": 6, "seed": 5}
    test = {"deck": "field-model-base.dat", "data": "field-model-measured.csv", "fit": options}
    document = {"tests": [dict(test, name="field", schedule="field-model-schedule.yaml"),
                          dict(test, name="deck"),
                          dict(test, name="broken", schedule="broken.yaml")]}
    campaign_file = tmp_path / "c.yaml"
    campaign_file.write_text(yaml.safe_dump(document, sort_keys=False))
    out = tmp_path / "out"
    rows = {row["test"]: row for row in swctt.campaign(str(campaign_file), out=out,
                                                       progress=False)}

    alone = swctt.fit(str(tmp_path / "field-model-base.dat"),
                      str(tmp_path / "field-model-measured.csv"),
                      schedule=str(tmp_path / "field-model-schedule.yaml"),
                      out=str(tmp_path / "alone"), **options)
    field = rows["field"]
    assert (field["status"], field["sor_p50"]) == ("ok", alone["sor"][0]["p50"])
    assert field["sor_p5"] < 0.25 < field["sor_p95"]
    assert field["method"].startswith("Monte Carlo, 6 draws")
    for suffix in ("-ensemble.csv", "-fit.csv", "-fitted.dat", "-uncertainty.svg"):
        assert (out / "field" / f"field{suffix}").read_bytes() == \
            (tmp_path / f"alone{suffix}").read_bytes(), suffix
    fit = json.loads((out / "field" / "field-fit.json").read_text())
    assert fit["schedule"] == str(tmp_path / "field-model-schedule.yaml")
    # The deck model on the field model's data: misfit that the field model has not.
    misfit = "the model does not describe these data"
    assert any(misfit in warning for warning in rows["deck"]["warnings"])
    assert not any(misfit in warning for warning in field["warnings"])
    broken = rows["broken"]
    assert broken["status"] == "failed"
    assert "line 2 column 5: period 1 has no 'rate'" in broken["message"]

    schedule = tmp_path / "field-model-schedule.yaml"
    schedule.write_text(schedule.read_text().replace("dispersivity: 0.3 ", "dispersivity: 0.2 "))
    rerun = swctt.campaign(str(campaign_file), out=out, resume=True, progress=False)
    assert sorted(row["test"] for row in rerun if not row["resumed"]) == ["broken", "field"]
    assert next(r for r in rerun if r["test"] == "field")["sor_p50"] != field["sor_p50"]


def test_a_table_that_another_run_writes_is_refused_and_left_alone(tmp_path):
    import fcntl
    target = tmp_path / "campaign.csv"
    target.write_text("earlier\n")
    campaigns.write_atomically(target, "first\n")  # a temporary left by nobody is taken over
    assert target.read_text() == "first\n"
    temporary = tmp_path / ".campaign.csv.swctt-part"
    with open(temporary, "w") as held:
        fcntl.flock(held, fcntl.LOCK_EX)
        with pytest.raises(CampaignError, match="is in use by another run"):
            campaigns.write_atomically(target, "second\n")
        assert temporary.exists()
    assert target.read_text() == "first\n"


def test_the_installed_program_finds_the_installed_package(tmp_path):
    build = pathlib.Path(swctt.__file__).resolve().parents[2]  # build/python/swctt/__init__.py
    for component in ("program", "python"):
        install = subprocess.run(["cmake", "--install", str(build), "--component", component,
                                  "--prefix", str(tmp_path)], capture_output=True, text=True,
                                 check=False)
        assert install.returncode == 0, install.stderr
    environment = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    process = subprocess.run([str(tmp_path / "bin" / "swctt"), "campaign", "--help"],
                             capture_output=True, text=True, env=environment, check=False)
    assert process.returncode == 0, process.stderr
    assert process.stdout.startswith("usage: swctt campaign FILE [--out DIR] [--scheduler ADDRESS]")


class KillsItsWorker(distributed.WorkerPlugin):
    """Ends the worker's process whenever it starts a task of `test`."""

    def __init__(self, test):
        self.test = test

    def transition(self, key, start, finish, **kwargs):
        if finish == "executing" and f"-{self.test}-" in str(key):
            os._exit(1)


def test_a_test_whose_workers_die_again_and_again_is_recorded_as_failed(campaign_file,
                                                                        tmp_path):
    import cloudpickle
    import dask
    cloudpickle.register_pickle_by_value(sys.modules[__name__])
    try:
        with dask.config.set({"distributed.scheduler.allowed-failures": 2}), \
                start_cluster() as cluster, distributed.Client(cluster) as client:
            client.register_worker_plugin(KillsItsWorker("W-3"), name="kills")
            rows = swctt.campaign(str(campaign_file), out=tmp_path, client=client,
                                  progress=False)
    finally:
        cloudpickle.unregister_pickle_by_value(sys.modules[__name__])
    by_name = {row["test"]: row for row in rows}
    assert by_name["W-3"]["status"] == "failed"
    assert by_name["W-3"]["message"].startswith("KilledWorker: "), by_name["W-3"]
    assert not (tmp_path / "W-3" / "W-3-campaign.json").exists()
    # Every test has its row; a test that waited on the same worker each time
    # it died counts the deaths too, and fails the same way.
    assert list(by_name) == ["W-1", "W-2", "W-3", "W-bad", "W-4", "W-5"]
    others = [row for name, row in by_name.items() if name not in ("W-3", "W-bad")]
    assert all(row["status"] == "ok" or row["message"].startswith("KilledWorker: ")
               for row in others), others
    assert sum(row["status"] == "ok" for row in others) >= 2
