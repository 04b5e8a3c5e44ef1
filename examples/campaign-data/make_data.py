"""Makes the example campaign's measured data: each well's response is the
base deck's at its own SOR (RATEK 0.1, PARTK 4), sampled every third
production step at the step's middle volume, with normal noise of 2 % of each
tracer's peak. From the top of the source tree, after `make python`:

    PYTHONPATH=build/python /usr/bin/python3 examples/campaign-data/make_data.py
"""
import pathlib
import random

import swctt

HERE = pathlib.Path(__file__).resolve().parent
# Each well's true SOR and the seed of its noise.
WELLS = {"W-11": (0.18, 11), "W-12": (0.24, 12), "W-14": (0.31, 14), "W-17": (0.27, 17)}
RATEK, NOISE, EVERY = 0.1, 0.02, 3


def write_data(path, sor, seed):
    deck = swctt.read_deck(HERE / "base.dat")
    layer = deck.data_sets[0].layers[0]
    layer.SOR, layer.RATEK = sor, RATEK
    run = swctt.run(deck).data_sets[0]
    rng = random.Random(seed)
    peak_a, peak_b = max(run.CAAVE), max(run.CBAVE)
    lines = ["QCUM,CA,CB"]
    for k in range(1, len(run.QCUM), EVERY):
        lines.append(f"{run.QCUM[k] - run.QSTEP[k] / 2:.6g},"
                     f"{run.CAAVE[k] + rng.gauss(0, NOISE * peak_a):.6g},"
                     f"{run.CBAVE[k] + rng.gauss(0, NOISE * peak_b):.6g}")
    path.write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    for name, (sor, seed) in WELLS.items():
        write_data(HERE / f"{name}.csv", sor, seed)
