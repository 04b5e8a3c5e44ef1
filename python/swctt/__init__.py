"""swctt: the single-well chemical tracer test simulator in process.

read_deck(path_or_text) -> Deck: a deck's data sets and layers with their
values by name, editable; Deck.text() writes a deck the console program reads.
run(deck, report=None, threads=None) -> Run: every data set's inputs, the
layers' derived values, the response per production step, the calculated and
continued BETA and the SOR they imply.
fit(deck, data, ...): `swctt fit`'s result.
design(deck, ...): `swctt design`'s result.
campaign(file, out=None, client=None, ...): every test of a campaign file
fitted, on this machine's cores or a Dask cluster, and compared in one table.
Failures raise DeckError, RunError or FitError (all swctt.Error) with the
program's message.
"""
from . import _swctt
from ._swctt import (DataSet, DataSetRun, Deck, DeckError, Error, FitError, Layer, LayerRun, Run,
                     RunError, design, fit, read_deck, run)

from .campaigns import campaign

__version__ = _swctt.__version__

__all__ = ["DataSet", "DataSetRun", "Deck", "DeckError", "Error", "FitError", "Layer", "LayerRun",
           "Run", "RunError", "campaign", "design", "fit", "read_deck", "run"]

# The compiled classes and errors show themselves as the package's own
# (swctt.Deck, swctt.DeckError), the names a user imports them by.
for _name in ("DataSet", "DataSetRun", "Deck", "DeckError", "Error", "FitError", "Layer",
              "LayerRun", "Run", "RunError"):
    globals()[_name].__module__ = __name__
del _name
