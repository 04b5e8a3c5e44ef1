/*
 * Flattens the measured values into a list of entries and compares each with the model's curve at
 * the same volume. The entry order set by the constructor is the index of every residual, model
 * value and replacement measurement. Evaluation has two stages: model_values reads the run's
 * curves, and residuals_from applies adjustment and weights, so the second can be repeated without
 * a new run.
 */
#include "fit/model/misfit.h"

#include <cmath>

#include "fit/model/model_curve.h"
#include "state/error.h"
#include "stats/summary.h"

namespace swctt {

namespace {

// A peak of 50 gives the factor 0.02, so a difference of 5 counts as 0.1. A tracer without
// measured values gets 0, which keeps it out of the misfit.
double peak_factor(const MeasuredData& data, Tracer tracer) {
  if (data.count(tracer) == 0) return 0;
  const double peak = data.peak(tracer);
  if (peak == 0) {
    throw Error("measured data '" + data.name + "': every value of " + tracer_name(tracer) +
                " is 0, so it has no peak to scale by (give --weights)");
  }
  return 1 / peak;
}

}  // namespace

Weights weights_for(const WeightSpec& spec, const MeasuredData& data) {
  switch (spec.kind) {
    case WeightSpec::Kind::kPeak:
      return Weights{peak_factor(data, Tracer::kA), peak_factor(data, Tracer::kB),
                     peak_factor(data, Tracer::kC)};
    case WeightSpec::Kind::kNone:
      return Weights{1, 1, 1};
    case WeightSpec::Kind::kFactors:
      break;
  }
  return Weights{spec.a.value_or(0), spec.b.value_or(0), spec.c.value_or(0)};
}

// A tracer with weight 0 gets no entries, so uses() is false for it and respond() does not ask for
// a run on its account.
Misfit::Misfit(const MeasuredData& data, Weights weights, CoverTracer cover)
    : weights_(weights), cover_(cover) {
  for (const Tracer tracer : kMeasuredTracers) {
    if (weights.of(tracer) == 0) continue;
    for (std::size_t i = 0; i < data.points.size(); ++i) {
      // A point may lack a value for this tracer; it then adds no entry, so size() can differ from
      // tracers times points.
      if (const auto& value = data.value(i, tracer)) {
        entries_.push_back(Entry{tracer, data.points[i].volume, *value});
      }
    }
  }
}

ModelResponse Misfit::respond(ForwardModel& model, const DeckValues& deck) const {
  return run_response(model, deck, cover_, uses(Tracer::kA) || uses(Tracer::kB), uses(Tracer::kC));
}

void Misfit::model_values(const ModelResponse& response, double* out) const {
  // Each curve is built when its first entry comes up, then reused. A tracer without entries is
  // not looked up, as its run may be null.
  std::optional<ModelCurve> curves[3];
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    std::optional<ModelCurve>& curve = curves[static_cast<std::size_t>(e.tracer)];
    if (!curve) curve = tracer_curve(response, e.tracer);
    out[i] = curve->at(e.volume);
  }
}

void Misfit::residuals_from(const double* model, const ResponseAdjustment& adjustment,
                            double* out) const {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    // With weight 0.02, measured 40 and an adjusted model of 30, the residual is 0.2; it is
    // positive where the model is too low.
    out[i] = weights_.of(e.tracer) * (e.measured - adjustment.of(e.tracer, model[i]));
  }
}

void Misfit::residuals(const ModelResponse& response, const ResponseAdjustment& adjustment,
                       double* out) const {
  std::vector<double> model(entries_.size());
  model_values(response, model.data());
  residuals_from(model.data(), adjustment, out);
}

void Misfit::residuals(const DataSetResult& result, double* out) const {
  // The cover pointer is null here, so the misfit must hold no entries of C: tracer_curve would
  // dereference it.
  residuals(ModelResponse{&result, nullptr}, ResponseAdjustment{}, out);
}

double Misfit::sum_of_squares(const ModelResponse& response,
                              const ResponseAdjustment& adjustment) const {
  std::vector<double> r(entries_.size());
  residuals(response, adjustment, r.data());
  // The qualification is needed: the member functions of the same name hide the free function.
  return swctt::sum_of_squares(r);
}

double Misfit::sum_of_squares(const DataSetResult& result) const {
  return sum_of_squares(ModelResponse{&result, nullptr}, ResponseAdjustment{});
}

double Misfit::null_sum_of_squares() const {
  double sum = 0;
  for (const Entry& e : entries_) {
    const double r = weights_.of(e.tracer) * e.measured;
    sum += r * r;
  }
  return sum;
}

bool Misfit::uses(Tracer tracer) const {
  for (const Entry& e : entries_) {
    if (e.tracer == tracer) return true;
  }
  return false;
}

// Needs at least size() values, as they are read without a check; tracers, volumes, weights and
// cover settings stay the same.
Misfit Misfit::with_measured(const std::vector<double>& values) const {
  Misfit other = *this;
  for (std::size_t i = 0; i < other.entries_.size(); ++i) other.entries_[i].measured = values[i];
  return other;
}

// The weights are kept whole, but with the other entries gone respond() runs just what this tracer
// needs.
Misfit Misfit::only(Tracer tracer) const {
  Misfit alone = *this;
  std::erase_if(alone.entries_, [&](const Entry& e) { return e.tracer != tracer; });
  return alone;
}

}  // namespace swctt
