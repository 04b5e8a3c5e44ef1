/*
 * Turns the C++ vectors of a fit job into the dict of arrays and lists that Python receives. Flat
 * row-major values get their shape in array_of(), as a numpy array or, without numpy, as nested
 * lists that are indexed in the same order. The keys are set even when a part of the job was not
 * run: draws and chain are then None, and the curves empty.
 */
#include "fit_arrays.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "values.h"

namespace swctt::python {

namespace py = pybind11;

namespace {

// `values` as an array of `shape` (row-major), float64; nested lists
// without numpy.
py::object array_of(const std::vector<py::ssize_t>& shape, const std::vector<double>& values) {
  // `values` must hold exactly the product of `shape`: the copy writes all of them into the new
  // array without checking its size.
  if (have_numpy()) {
    py::array_t<double> array(shape);
    std::copy(values.begin(), values.end(), array.mutable_data());
    return array;
  }
  py::list flat = py::cast(values);
  // Groups from the last axis inwards to axis 1; axis 0 is then the outer list itself. For shape
  // (2, 3, 2), 12 values become 6 rows of 2, then 2 lists of 3 rows. A width of 0 goes with an
  // empty `flat`, so the inner loop, which would not advance, is not entered.
  for (std::size_t axis = shape.size(); axis-- > 1;) {
    const auto width = static_cast<std::size_t>(shape[axis]);
    py::list rows;
    for (std::size_t start = 0; start < flat.size(); start += width) {
      rows.append(flat[py::slice(static_cast<py::ssize_t>(start),
                                 static_cast<py::ssize_t>(start + width), 1)]);
    }
    flat = rows;
  }
  return flat;
}

py::object vector_of(const std::vector<double>& values) {
  return array_of({static_cast<py::ssize_t>(values.size())}, values);
}

// Goes through a list because std::vector<bool> packs its flags and has no bool storage to copy
// from.
py::object flags_of(const std::vector<bool>& flags) {
  py::list list;
  for (const bool flag : flags) list.append(py::bool_(flag));
  if (!have_numpy()) return list;
  return py::module_::import("numpy").attr("array")(list, "bool");
}

const char* tracer_key(Tracer tracer) {
  return tracer == Tracer::kA ? "A" : tracer == Tracer::kB ? "B" : "C";
}

void put_curves(py::dict& out, const std::optional<FittedCurves>& curves) {
  py::dict measured, fitted, residuals;
  if (curves) {
    for (const FittedCurves::Curve& curve : curves->curves) {
      measured[tracer_key(curve.tracer)] = vector_of(curve.measured);
      fitted[tracer_key(curve.tracer)] = vector_of(curve.fitted);
      residuals[tracer_key(curve.tracer)] = vector_of(curve.residual);
    }
  }
  out["volume"] = vector_of(curves ? curves->volume : std::vector<double>{});
  // An empty time vector gives None rather than an empty array, so a caller can tell that there is
  // no time axis.
  out["time"] = curves && !curves->time.empty() ? vector_of(curves->time) : py::object(py::none());
  out["measured"] = measured;
  out["fitted"] = fitted;
  out["residuals"] = residuals;
}

py::object draws_of(const std::optional<MonteCarloDraws>& draws) {
  if (!draws) return py::none();
  py::dict out;
  out["names"] = draws->names;
  // One row per draw and one column per name, so values[i] belongs with converged[i] and cost[i].
  out["values"] = array_of(
      {static_cast<py::ssize_t>(draws->count), static_cast<py::ssize_t>(draws->names.size())},
      draws->values);
  out["converged"] = flags_of(draws->converged);
  out["cost"] = vector_of(draws->cost);
  return out;
}

py::object chain_of(const std::optional<PosteriorChain>& chain) {
  if (!chain) return py::none();
  const auto steps = static_cast<py::ssize_t>(chain->steps);
  const auto walkers = static_cast<py::ssize_t>(chain->walkers);
  py::dict out;
  out["names"] = chain->names;
  // The last axis follows `names`: samples[s][w][k] is the value of names[k] for walker w at step
  // s, and log_density[s][w] belongs to that same point.
  out["samples"] =
      array_of({steps, walkers, static_cast<py::ssize_t>(chain->names.size())}, chain->samples);
  out["log_density"] = array_of({steps, walkers}, chain->log_density);
  out["burn_in"] = chain->burn_in;
  out["thin"] = chain->thin;
  return out;
}

}  // namespace

py::dict fit_arrays(const FitJobResult& job) {
  py::dict out;
  put_curves(out, job.curves);
  out["draws"] = draws_of(job.draws);
  out["chain"] = chain_of(job.chain);
  out["warnings"] = job.warnings;
  return out;
}

}  // namespace swctt::python
