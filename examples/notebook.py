"""swctt from Python, in the steps of a notebook: run the example deck, plot
tracers A and B against the produced volume, change one value and run again,
fit the validation case's measured response and print SOR with its interval.

Plain Python; the plots need matplotlib (Debian's python3-matplotlib) and are
left out without it. From the top of the source tree, after `make python`:

    PYTHONPATH=build/python /usr/bin/python3 examples/notebook.py

The figure goes to out/notebook.png.
"""
import csv
import pathlib

import swctt

ROOT = pathlib.Path(__file__).resolve().parent.parent

# --- Run the example deck ----------------------------------------------------
deck = swctt.read_deck(ROOT / "examples" / "two_layers.dat")
run = swctt.run(deck)
response = run.data_sets[0]
print(f"example deck: {response.NMAX} production steps, "
      f"calculated BETA {response.calculated_beta}, continued BETA {response.continued_beta}, "
      f"implied SOR {response.implied_sor['continued']:.4f}")

# --- One value changed: the second layer's SOR --------------------------------
layer = deck.data_sets[0].layers[1]
for sor in (0.15, 0.25, 0.35):
    layer.SOR = sor
    beta = swctt.run(deck).data_sets[0].continued_beta
    print(f"  second layer SOR {sor}: continued BETA {beta}")

# --- Fit the validation case --------------------------------------------------
base = ROOT / "docs" / "fit-example-base.dat"
measured = ROOT / "docs" / "fit-example-measured.csv"
fit = swctt.fit(base, measured, free="SOR,RATEK")
(sor,) = fit["sor"]
low, high = sor["interval"]
print(f"fit: {'converged' if fit['converged'] else 'did not converge'} after "
      f"{fit['iterations']} iterations; SOR {sor['value']} (95 % interval {low:.5f} .. {high:.5f})")
for p in fit["parameters"]:
    print(f"  {p['name']:6} start {p['start']:<6} fitted {p['value']:<11} "
          f"standard error {p['standard_error']:.3g}")
fitted = swctt.run(fit["fitted_deck"]).data_sets[0]

# --- Plots ----------------------------------------------------------------------
try:
    import matplotlib
except ImportError:
    print("matplotlib is not installed: no plots")
else:
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    figure, (left, right) = plt.subplots(1, 2, figsize=(11, 4))
    left.plot(response.QCUM, response.CAAVE, label="A (ester)")
    left.plot(response.QCUM, response.CBAVE, label="B (alcohol)")
    left.set(title="example deck", xlabel="produced volume, bbl", ylabel="concentration")
    left.legend()

    with open(measured, newline="", encoding="utf-8") as f:
        rows = list(csv.DictReader(f))
    middle = fitted.QCUM - fitted.QSTEP / 2  # each step's mean concentration stands there
    for tracer, column, colour in (("A", "CA", "C0"), ("B", "CB", "C1")):
        right.plot([float(r["QCUM"]) for r in rows], [float(r[column]) for r in rows], ".",
                   color=colour, alpha=0.5, label=f"{tracer} measured")
        right.plot(middle, getattr(fitted, column + "AVE"), color=colour, label=f"{tracer} fitted")
    right.set(title=f"fit: SOR {sor['value']}", xlabel="produced volume, bbl")
    right.legend()

    out = pathlib.Path("out")
    out.mkdir(exist_ok=True)
    figure.tight_layout()
    figure.savefig(out / "notebook.png", dpi=100)
    print(f"wrote {out / 'notebook.png'}")
