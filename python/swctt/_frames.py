"""Tables of a run's and a fit's results: a pandas DataFrame when pandas is
installed, else a dict of column name to array (numpy arrays, or lists
without numpy)."""
from __future__ import annotations

import importlib
import struct
from typing import Any, Callable, Dict, List

_numpy: Any
try:
    import numpy as _numpy
except ImportError:  # the tables are then dicts of lists
    _numpy = None

# The columns of the tables, as the result objects name them.
RESPONSE_COLUMNS = ("QCUM", "QSTEP", "CAQ", "CBQ", "CAAVE", "CBAVE")
LAYER_COLUMNS = ("TIME", "BBLS", "MBTOT", "CA2Q", "CB2Q")


def _table(columns: Dict[str, Any]) -> Any:
    try:
        pandas = importlib.import_module("pandas")
    except ImportError:
        return columns
    return pandas.DataFrame(columns)


def _real(value: float) -> float:
    # A double rounded to the program's single precision.
    return struct.unpack("f", struct.pack("f", value))[0]


def _production_time(steps: Any, dt: float) -> Any:
    # A production step N ends N x DT days after the production start, the
    # product of N and the real DT (exact in double precision: N is below
    # 2^11) rounded once to single precision, as a layer's TIME is. The
    # inputs give DT with its shortest digits: the real is that rounded.
    real_dt = _real(dt)
    if _numpy is not None:
        return (_numpy.asarray(steps, dtype=_numpy.float64) * real_dt).astype(_numpy.float32)
    return [_real(step * real_dt) for step in steps]


def _joined(parts: List[Dict[str, Any]], names: List[str]) -> Dict[str, Any]:
    # Tables of the same columns, one after the other.
    if _numpy is not None:
        return {name: _numpy.concatenate([part[name] for part in parts]) if parts
                else _numpy.array([]) for name in names}
    return {name: [value for part in parts for value in part[name]] for name in names}


def _repeated(value: Any, count: int) -> Any:
    if _numpy is not None:
        return _numpy.full(count, value, dtype=_numpy.int32)
    return [value] * count


def _response_columns(data_set: Any) -> Dict[str, Any]:
    columns = {"step": data_set.step,
               "TIME": _production_time(data_set.step, data_set.inputs["DT"])}
    for name in RESPONSE_COLUMNS:
        columns[name] = getattr(data_set, name)
    return columns


def _layer_columns(layer: Any) -> Dict[str, Any]:
    columns = {"step": layer.step}
    for name in LAYER_COLUMNS:
        columns[name] = getattr(layer, name)
    return columns


def _tagged(columns: Dict[str, Any], tags: Dict[str, Any]) -> Dict[str, Any]:
    rows = len(columns["step"])
    tagged = {name: _repeated(value, rows) for name, value in tags.items()}
    tagged.update(columns)
    return tagged


def _data_set_layers(data_set: Any) -> Dict[str, Any]:
    parts = [_tagged(_layer_columns(layer), {"layer": j + 1, "LAYER": layer.inputs["LAYER"]})
             for j, layer in enumerate(data_set.layers)]
    return _joined(parts, ["layer", "LAYER", "step", *LAYER_COLUMNS])


def _run_table(run: Any, part: Callable[[Any], Dict[str, Any]], names: List[str]) -> Any:
    parts = [_tagged(part(data_set), {"data_set": data_set.number}) for data_set in run.data_sets]
    return _table(_joined(parts, ["data_set", *names]))


def data_set_frame(self: Any) -> Any:
    """The well's response, one row per production step 1 .. NMAX: step,
    TIME (days since the production start at the end of the step), QCUM
    (bbl produced so far), QSTEP, CAQ, CBQ, CAAVE, CBAVE (NaN where a step
    produced no volume). A pandas DataFrame when pandas is installed, else
    a dict of column name to array. A refused data set has no rows."""
    return _table(_response_columns(self))


def data_set_layers_frame(self: Any) -> Any:
    """Every recorded production step of every layer: layer (its place in
    the data set, from 1), LAYER (its number in the deck), step, TIME
    (days since the production start), BBLS (bbl the layer has produced),
    MBTOT, CA2Q, CB2Q. A DataFrame or a dict of arrays, as to_dataframe()."""
    return _table(_data_set_layers(self))


def layer_frame(self: Any) -> Any:
    """The layer's recorded production steps: step, TIME (days since the
    production start), BBLS (bbl produced), MBTOT, CA2Q, CB2Q. A DataFrame
    or a dict of arrays, as DataSetRun.to_dataframe()."""
    return _table(_layer_columns(self))


def run_frame(self: Any) -> Any:
    """The response of every data set, as DataSetRun.to_dataframe() gives
    it, one after the other, with the data set's number first (data_set)."""
    return _run_table(self, _response_columns, ["step", "TIME", *RESPONSE_COLUMNS])


def run_layers_frame(self: Any) -> Any:
    """Every layer's recorded production steps in every data set, as
    DataSetRun.layers_dataframe() gives them, with the data set's number
    first (data_set)."""
    return _run_table(self, _data_set_layers, ["layer", "LAYER", "step", *LAYER_COLUMNS])


def fit_frame(result: Any) -> Any:
    """A fit's measured points: volume, time (on a time axis), then per
    tracer its measured, fitted and residual values."""
    columns: Dict[str, Any] = {"volume": result.volume}
    if result.time is not None:
        columns["time"] = result.time
    for tracer in result.measured:
        columns["C" + tracer] = result.measured[tracer]
        columns["C" + tracer + "_fitted"] = result.fitted[tracer]
        columns["C" + tracer + "_residual"] = result.residuals[tracer]
    return _table(columns)
