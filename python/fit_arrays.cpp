#include "fit_arrays.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "fit/model/model_response.h"
#include "values.h"

namespace swctt::python {

namespace py = pybind11;

namespace {

constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();

// `values` as an array of `shape` (row-major), float64; nested lists
// without numpy.
py::object array_of(const std::vector<py::ssize_t>& shape, const std::vector<double>& values) {
  if (have_numpy()) {
    py::array_t<double> array(shape);
    std::copy(values.begin(), values.end(), array.mutable_data());
    return array;
  }
  py::list flat = py::cast(values);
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

const char* tracer_key(Tracer tracer) {
  return tracer == Tracer::kA ? "A" : tracer == Tracer::kB ? "B" : "C";
}

py::dict curves(const FitOutcome& outcome) {
  const MeasuredData& data = outcome.data;
  py::dict measured, fitted, residuals;
  const std::size_t n = data.points.size();
  for (const Tracer tracer : {Tracer::kA, Tracer::kB, Tracer::kC}) {
    if (!data.has(tracer)) continue;
    // The cover tracer's model exists only where its deck was run.
    std::optional<TracerModel> model;
    if (tracer != Tracer::kC || outcome.fitted_cover) {
      model.emplace(outcome.fitted_response(), outcome.fitted_adjustment, tracer);
    }
    std::vector<double> m(n, kMissing), f(n, kMissing), r(n, kMissing);
    for (std::size_t i = 0; i < n; ++i) {
      const std::optional<double>& value = data.value(i, tracer);
      if (value) m[i] = *value;
      if (model) f[i] = model->at(data.points[i].volume);
      if (value && model) r[i] = *value - f[i];
    }
    measured[tracer_key(tracer)] = vector_of(m);
    fitted[tracer_key(tracer)] = vector_of(f);
    residuals[tracer_key(tracer)] = vector_of(r);
  }
  py::dict out;
  std::vector<double> volume(n), time(n);
  for (std::size_t i = 0; i < n; ++i) {
    volume[i] = data.points[i].volume;
    time[i] = data.points[i].time;
  }
  out["volume"] = vector_of(volume);
  out["time"] = data.axis == MeasuredAxis::kVolume ? py::object(py::none()) : vector_of(time);
  out["measured"] = measured;
  out["fitted"] = fitted;
  out["residuals"] = residuals;
  return out;
}

py::dict draws(const UncertaintyResult& uncertainty, const EnsembleRun& run) {
  const std::size_t n = run.draws.size();
  const std::size_t values = uncertainty.names.size();
  const std::size_t inputs = uncertainty.request.inputs.size();
  std::vector<double> x, drawn;
  py::list ok, failures;
  for (const EnsembleDraw& draw : run.draws) {
    for (std::size_t j = 0; j < values; ++j) x.push_back(j < draw.x.size() ? draw.x[j] : kMissing);
    for (std::size_t j = 0; j < inputs; ++j) {
      drawn.push_back(j < draw.inputs.size() ? draw.inputs[j] : kMissing);
    }
    ok.append(py::bool_(draw.ok));
    failures.append(py::str(draw.failure));
  }
  std::vector<std::string> input_names;
  for (const UncertainValue& input : uncertainty.request.inputs) input_names.push_back(input.name);
  py::dict out;
  out["sources"] = run.sources.label;
  out["names"] = uncertainty.names;
  out["values"] = array_of({static_cast<py::ssize_t>(n), static_cast<py::ssize_t>(values)}, x);
  out["input_names"] = input_names;
  out["inputs"] = array_of({static_cast<py::ssize_t>(n), static_cast<py::ssize_t>(inputs)}, drawn);
  out["ok"] = have_numpy() ? py::module_::import("numpy").attr("array")(ok, "bool") : ok;
  out["failures"] = failures;
  return out;
}

py::dict chain(const PosteriorResult& posterior) {
  const EnsembleChain& c = posterior.chain;
  const auto steps = static_cast<py::ssize_t>(c.steps);
  const auto walkers = static_cast<py::ssize_t>(c.walkers);
  py::dict out;
  out["names"] = posterior.names;
  out["samples"] = array_of({steps, walkers, static_cast<py::ssize_t>(c.dimension)}, c.samples);
  out["log_density"] = array_of({steps, walkers}, c.log_density);
  out["burn_in"] = posterior.diagnostics.burn_in;
  out["thin"] = posterior.diagnostics.thin;
  return out;
}

}  // namespace

py::dict fit_arrays(const FitOutcome& outcome) {
  py::dict out = curves(outcome);
  out["draws"] = py::none();
  out["chain"] = py::none();
  if (outcome.uncertainty) {
    const UncertaintyResult& u = *outcome.uncertainty;
    if (u.ensemble) out["draws"] = draws(u, u.ensemble->all);
    if (u.posterior) out["chain"] = chain(*u.posterior);
  }
  return out;
}

}  // namespace swctt::python
