"""A campaign of 50 synthetic tests, a bootstrap of 200 each, on the local
pool and on a LocalCluster of 1, 2 and 4 worker processes (one thread each)
on the loopback: wall times, the work the tests' fits did, the overhead per
task, and a Dask round trip of an empty task; then 2 such tests on 4
workers, each test one task against its bootstrap in blocks of draws.

    make bench-campaign
    PYTHONPATH=build/python /usr/bin/python3 bench/campaign_bench.py [TESTS] [DRAWS] [LOCAL_THREADS]

Each test is the fit validation deck (one layer, 300 production steps) with
its own SOR, sampled every third step with 2 % noise. The local pool runs
with LOCAL_THREADS threads (default 4, the cluster's largest). Every run's
results are checked to be the same as the local run's; the figures are
printed as JSON.
"""
import json
import os
import pathlib
import random
import sys
import tempfile
import time

import distributed
import yaml

import swctt

ROOT = pathlib.Path(__file__).resolve().parent.parent
DECK = ROOT / "docs" / "fit-example-base.dat"


def make_campaign(folder, tests, draws):
    deck = swctt.read_deck(DECK)
    entries = []
    for i in range(tests):
        sor = 0.12 + 0.25 * i / max(1, tests - 1)
        layer = deck.data_sets[0].layers[0]
        layer.SOR, layer.RATEK = sor, 0.1
        run = swctt.run(deck).data_sets[0]
        rng = random.Random(i)
        peak_a, peak_b = max(run.CAAVE), max(run.CBAVE)
        rows = ["QCUM,CA,CB"] + [
            f"{run.QCUM[k] - run.QSTEP[k] / 2!r},{run.CAAVE[k] + rng.gauss(0, 0.02 * peak_a)!r},"
            f"{run.CBAVE[k] + rng.gauss(0, 0.02 * peak_b)!r}" for k in range(1, len(run.QCUM), 3)]
        (folder / f"T{i:03d}.csv").write_text("\n".join(rows) + "\n")
        entries.append({"name": f"T{i:03d}", "deck": str(DECK), "data": f"T{i:03d}.csv"})
    document = {"defaults": {"fit": {"bootstrap": draws}}, "tests": entries}
    path = folder / "bench.yaml"
    path.write_text(yaml.safe_dump(document))
    return path


def comparable(rows):
    return [{k: v for k, v in r.items() if k not in ("wall_time_s", "resumed")} for r in rows]


def timed(file, out, client=None, threads=None, **options):
    started = time.perf_counter()
    rows = swctt.campaign(str(file), out=out, client=client, progress=False, threads=threads,
                          **options)
    wall = time.perf_counter() - started
    return rows, wall


def blocks_figures(scratch, draws, tests=2, workers=4):
    """Few tests with a large bootstrap on more workers than tests: each
    test one task against its draws in blocks (the campaign's default)."""
    (scratch / "few").mkdir()
    file = make_campaign(scratch / "few", tests, draws)
    figures = {"tests": tests, "bootstrap": draws, "workers": workers,
               "block_draws": swctt.campaigns.BLOCK_DRAWS}
    with distributed.LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                                  host="127.0.0.1", dashboard_address=None,
                                  silence_logs=50) as cluster, distributed.Client(cluster) as client:
        client.run(lambda: __import__("swctt") and None)
        whole, figures["whole_tests_wall_s"] = timed(file, scratch / "few-whole", client,
                                                     block_draws=draws)
        blocked, figures["blocks_wall_s"] = timed(file, scratch / "few-blocks", client)
    assert comparable(blocked) == comparable(whole)
    figures["speed_up"] = figures["whole_tests_wall_s"] / figures["blocks_wall_s"]
    return figures


def main():
    tests = int(sys.argv[1]) if len(sys.argv) > 1 else 50
    draws = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    local_threads = int(sys.argv[3]) if len(sys.argv) > 3 else 4
    figures = {"tests": tests, "bootstrap": draws, "cores": os.cpu_count()}
    with tempfile.TemporaryDirectory() as scratch:
        scratch = pathlib.Path(scratch)
        file = make_campaign(scratch, tests, draws)
        reference, wall = timed(file, scratch / "local", threads=local_threads)
        work = sum(r["wall_time_s"] for r in reference)
        figures["local"] = {"threads": local_threads, "wall_s": wall, "fit_time_s": work}
        figures["fit_time_per_test_s"] = work / tests
        for workers in (1, 2, 4):
            with distributed.LocalCluster(n_workers=workers, threads_per_worker=1,
                                          processes=True, host="127.0.0.1",
                                          dashboard_address=None, silence_logs=50) as cluster, \
                    distributed.Client(cluster) as client:
                client.run(lambda: __import__("swctt") and None)  # the module loaded on every worker
                started = time.perf_counter()
                client.gather(client.map(lambda i: i, range(1000), pure=False))
                empty = (time.perf_counter() - started) / 1000
                rows, wall = timed(file, scratch / f"cluster{workers}", client=client)
            assert comparable(rows) == comparable(reference), workers
            work = sum(r["wall_time_s"] for r in rows)
            figures[f"cluster_{workers}"] = {
                "wall_s": wall, "fit_time_s": work,
                # What each task cost beyond its fit, spread over the workers.
                "overhead_per_task_s": (wall * workers - work) / tests,
                "empty_task_round_trip_s": empty,
                "speed_up_over_1": None,
            }
        one = figures["cluster_1"]["wall_s"]
        for workers in (1, 2, 4):
            figures[f"cluster_{workers}"]["speed_up_over_1"] = one / figures[f"cluster_{workers}"]["wall_s"]
        figures["few_tests_in_blocks"] = blocks_figures(scratch, draws)
    print(json.dumps(figures, indent=1))


if __name__ == "__main__":
    main()
