"""swctt: the single-well chemical tracer test simulator in process.

read_deck(path_or_text) -> Deck: a deck's data sets and layers with their
values by name, editable; Deck.text() writes a deck the console program reads.
run(deck, ...) -> Run: every data set's inputs, the layers' derived values,
the response per production step (QCUM, QSTEP, CAAVE, CBAVE, ...), the
calculated and continued BETA, QBARA, QBARB and the SOR they imply;
Run.to_dataframe() the response as a table.
fit(deck, data, ...) -> FitResult: `swctt fit`'s result, with the fitted
curves, the residuals, the Monte Carlo draws and the posterior chain.
design(deck, ...) -> dict: `swctt design`'s result: a planned test's
predicted precision, checked by simulated tests, or the best design of a grid.
campaign(file, out=None, client=None, ...): every test of a campaign file
fitted, on this machine's cores or a Dask cluster, and compared in one table.

Failures raise DeckError, RunError or FitError (all swctt.Error) with the
program's message; the program's warnings come as SwcttWarning through
Python's warnings module. Ctrl-C stops a run, a fit or a design within a
fraction of a second and raises KeyboardInterrupt; progress= takes a
callable that is handed a swctt.Progress as the work goes on.
"""
from __future__ import annotations

import contextlib
import os
import threading
import warnings as _warnings
from typing import (Any, Callable, Dict, Iterable, List, Mapping, NamedTuple, Optional, Sequence,
                    Tuple, Union, overload)

from . import _frames, _swctt
from ._swctt import (DataSet, DataSetRun, Deck, DeckError, Error, FieldDataSetRun, FieldRun,
                     FitError, Layer, LayerRun, Run, RunError)

from .campaigns import campaign

__version__: str = _swctt.__version__

__all__ = ["DataSet", "DataSetRun", "Deck", "DeckError", "DesignWarning", "Error",
           "FieldDataSetRun", "FieldRun", "FitError", "FitResult", "FitWarning", "Layer", "LayerRun", "Progress", "Run", "RunError",
           "RunWarning", "SwcttWarning", "campaign", "design", "fit", "read_deck", "run"]

# The compiled classes and errors show themselves as the package's own
# (swctt.Deck, swctt.DeckError), the names a user imports them by.
for _compiled in (DataSet, DataSetRun, Deck, DeckError, Error, FieldDataSetRun, FieldRun, FitError,
                  Layer, LayerRun, Run, RunError):
    _compiled.__module__ = __name__
del _compiled

# The tables of a run's results, methods of the compiled classes.
for _cls, _name, _table in ((Run, "to_dataframe", _frames.run_frame),
                            (Run, "layers_dataframe", _frames.run_layers_frame),
                            (DataSetRun, "to_dataframe", _frames.data_set_frame),
                            (DataSetRun, "layers_dataframe", _frames.data_set_layers_frame),
                            (LayerRun, "to_dataframe", _frames.layer_frame)):
    setattr(_cls, _name, _table)
del _cls, _name, _table

PathLike = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]
DeckLike = Union[Deck, PathLike]


class Progress(NamedTuple):
    """How far a call has come, as progress= callables are handed it:
    `stage` ('run', 'fit', 'profile', 'Monte Carlo', 'posterior', ...),
    `done` of `total` items of `unit` ('layers', 'iterations', 'draws',
    'steps', ...), `elapsed` seconds since the stage began."""
    stage: str
    done: int
    total: int
    unit: str
    elapsed: float


ProgressCallback = Callable[[Progress], Any]


class SwcttWarning(UserWarning):
    """A warning of the program: what it writes as a warning on standard
    error, or lists under 'warnings' in its JSON."""


class RunWarning(SwcttWarning):
    """A warning of the check about a data set that ran ("data set 1:
    storage-refused: ...")."""


class FitWarning(SwcttWarning):
    """A warning about a fit: the deck, the data, the fit's values or its
    uncertainty."""


class DesignWarning(SwcttWarning):
    """A warning about a planned test."""


_kept = threading.local()


@contextlib.contextmanager
def _warnings_kept() -> Any:
    """While it lasts, the calls of this thread give their warnings in their
    results alone: for a caller that records them itself (a campaign's
    table), from threads, where warnings.catch_warnings() cannot serve."""
    before = getattr(_kept, "active", False)
    _kept.active = True
    try:
        yield
    finally:
        _kept.active = before


def _warn(lines: Iterable[str], category: type) -> None:
    if getattr(_kept, "active", False):
        return
    # stacklevel 3: the line of the caller of run(), fit() or design().
    for line in lines:
        _warnings.warn(line, category, stacklevel=3)


def read_deck(path_or_text: PathLike, name: Optional[str] = None) -> Deck:
    """Reads a deck by the console program's rules, from a file (a str
    without a line end, bytes, or an os.PathLike) or from deck text (a str
    with line ends; `name` is what messages call it, '<text>' by default).

    The data sets are those the program runs: data sets while MORE is 1 or
    more, layers until LAST is 1; a value left null keeps what the deck gave
    it before; a data set that the storage check refuses (TPROD / DT over
    1000) holds its first layer only, as the program reads it. A Deck read
    from a file remembers that file: run() will not write its report over it.
    Raises DeckError with the program's message ("deck 'well7.dat' line 5:
    ...") when the deck cannot be opened or read."""
    return _swctt.read_deck(path_or_text, name)


@overload
def run(deck: DeckLike, report: Optional[PathLike] = None, threads: Optional[int] = None, *,
        progress: Optional[ProgressCallback] = None, schedule: None = None) -> Run: ...


@overload
def run(deck: DeckLike, report: None = None, threads: Optional[int] = None, *,
        progress: None = None, schedule: PathLike) -> FieldRun: ...


def run(deck: DeckLike, report: Optional[PathLike] = None, threads: Optional[int] = None, *,
        progress: Optional[ProgressCallback] = None,
        schedule: Optional[PathLike] = None) -> Union[Run, FieldRun]:
    """Runs every data set of the deck (a swctt.Deck, or a path or deck text
    as read_deck() takes) in this process, as the console program does.

    report: a path; the report is written there byte for byte as the console
    program writes DUNMOL.OUT (replacing a file that is there, unless it is
    the deck itself, by any name: that is refused with RunError); None
    writes no report. threads: the threads that simulate the layers (1 to
    1024; 1: all on the calling thread), None for the program's default:
    SWCTT_THREADS when it is set, else every core; the results and the
    report are the same for any number. progress: a callable handed a
    swctt.Progress (stage 'run', layers done of all) as the layers end.

    The interpreter lock is released during the run, so Python threads can
    run decks side by side; Ctrl-C stops the run at its next step and raises
    KeyboardInterrupt. The check's warnings about the data sets come as
    RunWarning. Raises DeckError when the deck cannot be read or written as
    it stands (before anything runs: no report is written), RunError with
    the program's message when the run fails or the report cannot be
    written (the report then keeps the lines written before the failure, as
    the console program's does), TypeError naming an argument of the wrong
    type.

    schedule: the path of a schedule file (docs/guide/field-model.md): the
    field model runs every data set through the schedule's periods, as
    `swctt --deck FILE --schedule FILE` does, and the result is a
    swctt.FieldRun: per data set its response per production step (TIME,
    the days since the production start, QCUM, QSTEP, CAQ, CBQ, CCQ, CAAVE,
    CBAVE, CCAVE) and the calculated and continued BETA. It writes no report
    (report= is refused beside it) and runs on the calling thread."""
    if schedule is not None:
        if report is not None:
            raise ValueError("report and schedule: the field model writes no report")
        if progress is not None:
            raise ValueError("progress and schedule: the field model's run reports no progress")
        return _swctt.run_field(deck, schedule)
    result = _swctt.run(deck, report, threads, progress)
    _warn(result.warnings, RunWarning)
    return result


class FitResult(dict):
    """What fit() returns: a dict of what `swctt fit` writes to
    PREFIX-fit.json (as fit() always gave it; json.dumps takes it once
    'fitted_deck' is left out), with the fit's arrays as attributes.

    At the measured points: `volume` (bbl), `time` (days, for data on a time
    axis; else None), and per tracer measured ('A', 'B', 'C') dicts of
    arrays `measured`, `fitted` (the fitted model there) and `residuals`
    (measured less fitted); NaN where a point has no value. `draws`: the
    Monte Carlo loop of every source, or None: its 'names' (the free values,
    then the uncertain inputs), their 'values' one row per draw (the refitted
    values and the inputs drawn; NaN for a draw that failed), 'converged'
    and 'cost' per draw. `chain`: the posterior's walkers, or None: 'names',
    'samples' by step, walker and value, 'log_density' by step and walker,
    'burn_in' and 'thin' (the kept samples are samples[burn_in::thin]).
    `fitted_deck`: a swctt.Deck of the first data set with the fitted
    values. `warnings`: every warning of the fit and its uncertainty, once
    each, also given as FitWarning."""

    def __init__(self, document: Mapping[str, Any], arrays: Mapping[str, Any]) -> None:
        super().__init__(document)
        self.volume = arrays["volume"]
        self.time = arrays["time"]
        self.measured: Dict[str, Any] = arrays["measured"]
        self.fitted: Dict[str, Any] = arrays["fitted"]
        self.residuals: Dict[str, Any] = arrays["residuals"]
        self.draws: Optional[Dict[str, Any]] = arrays["draws"]
        self.chain: Optional[Dict[str, Any]] = arrays["chain"]
        self._warnings: List[str] = list(arrays["warnings"])

    @property
    def fitted_deck(self) -> Deck:
        """The first data set with the fitted values (MORE 0)."""
        return self["fitted_deck"]

    @property
    def warnings(self) -> List[str]:
        """Every warning of the fit and its uncertainty, once each."""
        return self._warnings

    def to_dict(self) -> Dict[str, Any]:
        """The JSON document as a plain dict, without 'fitted_deck'."""
        return {key: value for key, value in self.items() if key != "fitted_deck"}

    def to_dataframe(self) -> Any:
        """The measured points as a table: volume, time (on a time axis),
        then per tracer its measured, fitted and residual values (CA,
        CA_fitted, CA_residual, ...); a pandas DataFrame when pandas is
        installed, else a dict of arrays."""
        return _frames.fit_frame(self)

    def __repr__(self) -> str:
        return (f"<swctt.FitResult: converged {self.get('converged')}, "
                f"{len(self.volume)} measured points>")


def fit(deck: DeckLike, data: Union[PathLike, Mapping[str, Sequence[Any]]],
        free: Union[str, Sequence[str]] = "SOR,RATEK",
        bounds: Union[None, str, Sequence[str], Mapping[str, Tuple[Optional[float],
                                                                   Optional[float]]]] = None,
        weights: Union[str, Mapping[str, float]] = "peak", max_iterations: int = 50,
        threads: Optional[int] = None, starts: int = 1, seed: int = 1,
        stages: Optional[str] = None, cover_slug: Optional[float] = None,
        columns: Union[None, str, Mapping[str, str]] = None, *, profile: bool = False,
        uncertain: Union[None, str, Mapping[str, Any]] = None,
        bootstrap: Union[None, bool, int] = None, noise: str = "residuals",
        draws: Optional[int] = None, posterior: bool = False, walkers: Optional[int] = None,
        steps: Optional[int] = None, residual_sd: Union[None, str, Mapping[str, float]] = None,
        out: Optional[PathLike] = None, separator: Optional[str] = None,
        header_row: Optional[int] = None, below_detection: Optional[str] = None,
        date_order: Optional[str] = None, production_start: Optional[str] = None,
        duplicates: Optional[str] = None,
        rates: Union[None, PathLike, Mapping[str, Sequence[Any]]] = None,
        schedule: Optional[PathLike] = None,
        progress: Optional[ProgressCallback] = None) -> FitResult:
    """Fits the first data set of the deck (a swctt.Deck, or a path or deck
    text) to a measured response, as `swctt fit` does, and returns a
    FitResult: a dict of what the command writes to PREFIX-fit.json
    ('converged', 'termination', 'iterations', 'forward_runs', 'cost',
    'residual_rms', 'parameters' with each value's 'start', 'value', bounds,
    'standard_error' and 95 % 'interval', 'sor', 'rms', 'fitted_run', ...),
    without its 'files' (none are written) and with 'fitted_deck', and with
    the fitted curves, residuals, draws and chain as arrays. out: a path
    prefix; the command's files are then written under it, as `swctt fit
    --out PREFIX` writes them (one result set, after the fit), and the
    result has their names in 'files'.

    data: the path of a CSV file as the command reads it, or a mapping of
    columns (a dict of lists or arrays, a pandas DataFrame) with the same
    header names (QCUM, CA, CB, ...), None, NaN or NaT for a missing value;
    text columns (a sample ID, remarks) are passed over as the command
    passes them over, with the same note in 'notes', and a text cell of a
    tracer's column is read as the command reads it ('<0.5', 'ND');
    datetime64 and Timestamp columns are the samples' dates and times. How
    the data are read, as the command's options of the same names
    (docs/guide/measured-data.md): separator, header_row (of a file),
    below_detection ('missing', 'zero', 'half', 'limit'), date_order ('dmy',
    'mdy'), production_start (a date and time), duplicates ('average',
    'refuse'); rates: a rate log, a path or a mapping of columns (time,
    rate), that places samples taken against time; schedule: the path of a
    schedule file (docs/guide/field-model.md): the field model runs the
    values, and samples taken against time stand at the volumes of its
    production periods. free:
    the values to fit, a comma-separated str or a list of names (SOR, RATEK,
    XLMIX, SOR2, FLOW1, ...). bounds: 'SOR=0.05:0.5,RATEK=:2', or a dict
    {'SOR': (0.05, 0.5), 'RATEK': (None, 2)}. weights: 'peak', 'none',
    'A=W,B=W,C=W' or a dict {'A': W, 'B': W, 'C': W}. threads: the threads
    of the solver's forward runs, the draws and the walkers, as run() takes
    them; the result is the same for any number.

    Field data, as the command's options: a cover tracer's column (CC,
    methanol, ...) is fitted with A and B, first alone for the flow's values
    unless stages='all' (stages='cover,all' asks for it); cover_slug: its own
    slug time in days. Free values BG_A, BG_B, BG_C, DILUTION, SCALE_A,
    SCALE_B, SCALE_C enter the misfit alone. A TIME or HOURS column in place
    of the volume is placed by the deck's QPTOT. columns: roles of columns
    the reader does not know by name, 'HEADER=ROLE,...' or a dict {header:
    role}, ROLE one of volume, step, days, hours, A, B, C, none. starts: fits
    from that many starts (the deck's and a Latin hypercube seeded by seed),
    the best kept; the result then has 'starts' and the distinct optima in
    'alternatives'. The result also has 'correlation', 'aic', 'bic',
    'stages', 'adjustment' and 'warnings'.

    The uncertainty, as the command's options of the same names (the
    result's 'uncertainty', and 'profile_interval' in 'parameters'): profile
    (--profile); uncertain (--uncertain), 'PARTK=4:0.3,POR=0.2..0.3' or a
    dict {'PARTK': (4, 0.3), 'POR': '0.2..0.3'}; bootstrap (--bootstrap),
    True for 200 data sets or their number; noise (--noise), 'residuals' or
    'normal'; draws (--draws); posterior (--posterior); walkers, steps
    (--walkers, --steps); residual_sd (--residual-sd), 'A=SD,B=SD,C=SD' or a
    dict {'A': SD, 'B': SD}; seed also seeds their draws.

    progress: a callable handed a swctt.Progress as the fit's iterations (or
    starts) and then the uncertainty's draws or steps go on. The interpreter
    lock is released during the fit; Ctrl-C stops it at its next iteration,
    draw or step and raises KeyboardInterrupt. The result's warnings also
    come as FitWarning.

    A fit that does not converge returns with 'converged' False. Raises
    ValueError for free values, bounds, weights or uncertainty options the
    command would refuse as usage errors (with its message), TypeError
    naming an argument of the wrong type, DeckError for a deck that cannot
    be read, FitError for measured data that cannot be read, values the data
    cannot determine or a model run that fails."""
    document, arrays = _swctt.fit(deck, data, free, bounds, weights, max_iterations, threads,
                                  starts, seed, stages, cover_slug, columns, profile, uncertain,
                                  bootstrap, noise, draws, posterior, walkers, steps, residual_sd,
                                  out, separator, header_row, below_detection, date_order,
                                  production_start, duplicates, rates, schedule, progress)
    result = FitResult(document, arrays)
    _warn(result.warnings, FitWarning)
    return result


def design(deck: DeckLike, sor: Optional[float] = None, noise: Union[float, str] = 2,
           samples: Optional[int] = None, sample_every: Optional[float] = None,
           uncertain: Union[None, str, Mapping[str, Tuple[float, float]]] = None,
           free: Union[str, Sequence[str]] = "SOR,RATEK",
           vary: Union[None, str, Sequence[str], Mapping[str, Tuple[float, float, float]]] = None,
           limit: Union[None, str, Sequence[str], Mapping[str, float]] = None, check: int = 100,
           seed: int = 1, threads: Optional[int] = None, *, out: Optional[PathLike] = None,
           schedule: Optional[PathLike] = None,
           progress: Optional[ProgressCallback] = None) -> Dict[str, Any]:
    """Plans a test as `swctt design` does, on the first data set of the
    deck (a swctt.Deck, or a path or deck text), and returns what the
    command writes to PREFIX-design.json, as a dict: 'plan', 'design' (its
    'prediction' with each free value's 'standard_error', its shares
    'noise_error' and 'partk_error', the 95 % 'interval',
    'sor_standard_error' and the 'correlation'; 'simple_beta'), 'check' (the
    simulated tests: 'predicted_standard_error' beside 'simulated_sd' per
    value), 'search' (with vary: every design of the grid and the 'best'),
    'determined', 'warnings'.

    sor: the SOR to design for (default the deck's). noise: a percentage of
    each tracer's peak (2), or a str as --noise takes it ('2%', '0.5abs').
    samples or sample_every (bbl): the sampling (default 100 samples).
    uncertain: 'PARTK=4:0.2' or {'PARTK': (4, 0.2)}. free: a comma-separated
    str or a list of names. vary: 'TSOAK=1:20:1', a list of such str, or
    {'TSOAK': (1, 20, 1)}. limit: 'DAYS=12,INJECTED=600' or {'DAYS': 12,
    'INJECTED': 600}. check: the number of simulated tests (0: none).
    threads: as run() takes them; the result is the same for any number.
    out: a path prefix; the command's files (PREFIX-design.json,
    -design.csv, -design.svg, one result set) are then written under it.
    schedule: the path of a schedule file (docs/guide/field-model.md): every
    run of the design is the field model's through its periods, as `swctt
    design --schedule FILE` does; vary then takes the periods' 'DAYSn' and
    'RATEn' in place of the deck's times and rates, and 'DRIFT'; free may
    name 'DRIFT', and uncertain 'DRIFT=MEAN:SD'.
    progress: a callable handed a swctt.Progress as the designs of the grid
    and the simulated tests go on.

    The interpreter lock is released while it works; Ctrl-C stops it at its
    next design or test and raises KeyboardInterrupt. The result's warnings
    also come as DesignWarning. Raises ValueError for options the command
    refuses as usage errors (with its message), TypeError naming an argument
    of the wrong type, DeckError for a deck that cannot be read, RunError for
    a plan that cannot be run."""
    result = _swctt.design(deck, sor, noise, samples, sample_every, uncertain, free, vary, limit,
                           check, seed, threads, out, schedule, progress)
    _warn(result.get("warnings") or [], DesignWarning)
    return result
