"""A forward run from Python against the same run in process from C++, side
by side in one run, and a loop of 1,000 runs with one value changed.

    make bench-python
    PYTHONPATH=build/python /usr/bin/python3 bench/python_bench.py build/bench/swctt_bench

The C++ figure is BM_ForwardRun of bench/fit_bench.cpp: the fit's validation
deck, one layer and 1000 production steps, written as deck text, read back
and run, the report discarded. The Python figures run the same deck with
swctt.run(), alone and with the response converted to arrays. Everything
runs on one core (this process and the C++ benchmark are pinned to it), the
Python runs with threads=1; the three are measured in turn, five times over,
and each figure is the median of its five.
"""
import json
import os
import pathlib
import statistics
import subprocess
import sys
import time

import numpy as np

import swctt

ROOT = pathlib.Path(__file__).resolve().parent.parent
REPETITIONS = 5


def validation_deck(production_steps):
    """The deck of validation_deck() in src/fit/synthetic_data.cpp: the same
    reals, rounded as it rounds them."""
    deck = swctt.read_deck(ROOT / "docs" / "fit-example-base.dat")
    data_set = deck.data_sets[0]
    dt = np.float32(3.0 / production_steps)
    data_set.DT = dt
    data_set.TPROD = np.float32((production_steps - 0.1) * float(dt))
    data_set.NPRINT = 0
    layer = data_set.layers[0]
    layer.SOR, layer.RATEK = 0.25, 0.1
    return deck


def per_call(work, seconds=1.0):
    """The mean time of one call over `seconds`, in seconds."""
    calls, start = 0, time.perf_counter()
    while (elapsed := time.perf_counter() - start) < seconds:
        work()
        calls += 1
    return elapsed / calls


def cpp_forward_run(bench_binary):
    """BM_ForwardRun's time per run over about a second, in seconds."""
    process = subprocess.run(
        [bench_binary, "--benchmark_filter=^BM_ForwardRun/", "--benchmark_min_time=1",
         "--benchmark_format=json"], capture_output=True, text=True, check=True)
    (entry,) = json.loads(process.stdout)["benchmarks"]
    assert entry["time_unit"] == "ms"
    return entry["real_time"] / 1000


def loop_of_runs(deck, runs=1000):
    """Seconds for `runs` runs, each with the first layer's SOR changed."""
    layer = deck.data_sets[0].layers[0]
    betas = []
    start = time.perf_counter()
    for i in range(runs):
        layer.SOR = 0.1 + 0.3 * i / runs
        betas.append(swctt.run(deck, threads=1).data_sets[0].continued_beta)
    elapsed = time.perf_counter() - start
    assert len(set(betas)) > runs // 2  # the value did change the runs
    return elapsed


def main():
    bench_binary = sys.argv[1] if len(sys.argv) > 1 else str(ROOT / "build" / "bench" / "swctt_bench")
    core = min(os.sched_getaffinity(0))
    os.sched_setaffinity(0, {core})  # the C++ benchmark inherits it

    deck = validation_deck(1000)
    first = swctt.run(deck).data_sets[0]
    assert first.NMAX == 1000 and first.layers[0].production_steps == 1000

    def run_and_convert():
        d = swctt.run(deck, threads=1).data_sets[0]
        return d.QCUM, d.QSTEP, d.CAAVE, d.CBAVE

    # The three measured in turn, five times over, so that a change in the
    # machine's load meets all three alike.
    times = {"cpp": [], "run": [], "arrays": []}
    for _ in range(REPETITIONS):
        times["cpp"].append(cpp_forward_run(bench_binary))
        times["run"].append(per_call(lambda: swctt.run(deck, threads=1)))
        times["arrays"].append(per_call(run_and_convert))
    cpp, python_run, python_arrays = (statistics.median(times[k]) for k in ("cpp", "run", "arrays"))
    print(f"one-layer forward run, 1000 production steps, on core {core}:")
    print(f"  C++ in process (BM_ForwardRun)      {cpp * 1e3:8.3f} ms")
    print(f"  Python swctt.run()                  {python_run * 1e3:8.3f} ms   "
          f"{(python_run / cpp - 1) * 100:+5.1f} %")
    print(f"  Python, with QCUM QSTEP CAAVE CBAVE  {python_arrays * 1e3:8.3f} ms   "
          f"{(python_arrays / cpp - 1) * 100:+5.1f} %")

    print("1,000 runs with one value (SOR) changed, one core:")
    print(f"  validation deck, 1000 steps         {loop_of_runs(validation_deck(1000)):8.3f} s")
    example = swctt.read_deck(ROOT / "examples" / "two_layers.dat")
    print(f"  example deck, 2 layers, 300 steps   {loop_of_runs(example):8.3f} s")


if __name__ == "__main__":
    main()
