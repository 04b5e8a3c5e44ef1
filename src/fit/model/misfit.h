#pragma once

#include <string>
#include <vector>

#include "fit/data/measured_data.h"
#include "fit/job/fit_spec.h"
#include "fit/model/cover_tracer.h"
#include "fit/model/model_response.h"
#include "results/run_results.h"

namespace swctt {

/// Scale factors of the residuals of each tracer: residual = factor x
/// (measured - model).
struct Weights {
  double a = 1;
  double b = 1;
  double c = 1;  ///< of the cover tracer
  double of(Tracer tracer) const { return tracer == Tracer::kA ? a : tracer == Tracer::kB ? b : c; }
};

/// The weights of `spec` for `data`: peak (1 / the tracer's peak measured
/// value, so that the tracers count alike), none (1 each, residuals in
/// concentration units) or the factors given (a tracer without one gets 0
/// and is not fitted). Throws swctt::Error (status 1) for peak scaling of
/// a tracer whose measured values are all 0.
Weights weights_for(const WeightSpec& spec, const MeasuredData& data);

/// The residual vector of a fit: for every measured value of A, then of B,
/// then of the cover tracer C, with a non-zero weight, weight x (measured -
/// model at its volume). The model of a tracer is its run's curve with the
/// misfit's own values (backgrounds, dilution, scales) applied; the cover
/// tracer's run is that of the cover deck (cover_tracer.h).
class Misfit {
 public:
  Misfit(const MeasuredData& data, Weights weights, CoverTracer cover = {});

  /// Number of residuals.
  std::size_t size() const { return entries_.size(); }

  /// Runs at `deck` what the residuals read (run_response): the deck's own
  /// run for A and B, the cover deck's for C.
  ModelResponse respond(ForwardModel& model, const DeckValues& deck) const;

  /// The run's curve at every residual's volume, before the misfit's own
  /// values (size() values into `out`).
  void model_values(const ModelResponse& response, double* out) const;

  /// The residuals from those model values with `adjustment` applied.
  void residuals_from(const double* model, const ResponseAdjustment& adjustment, double* out) const;

  /// Writes the residuals of `response` into `out` (size() values).
  void residuals(const ModelResponse& response, const ResponseAdjustment& adjustment,
                 double* out) const;
  /// The same for the run of a misfit of A and B, with nothing adjusted.
  void residuals(const DataSetResult& result, double* out) const;

  /// The sum of squared residuals.
  double sum_of_squares(const ModelResponse& response, const ResponseAdjustment& adjustment) const;
  double sum_of_squares(const DataSetResult& result) const;

  /// The sum of squared residuals of no response at all (a model that is 0
  /// everywhere): of the weighted measured values themselves.
  double null_sum_of_squares() const;

  /// Whether any residual is of tracer `tracer`.
  bool uses(Tracer tracer) const;

  /// The same misfit with the residuals of `tracer` alone.
  Misfit only(Tracer tracer) const;

  /// The tracer of residual `i`, and its measured value.
  Tracer tracer(std::size_t i) const { return entries_[i].tracer; }
  double measured(std::size_t i) const { return entries_[i].measured; }
  /// The cumulative produced volume (bbl) residual `i` stands at.
  double volume(std::size_t i) const { return entries_[i].volume; }

  /// The same misfit of other measured values (size() of them, one per
  /// residual in order): a bootstrap's data set.
  Misfit with_measured(const std::vector<double>& values) const;

  const Weights& weights() const { return weights_; }
  const CoverTracer& cover() const { return cover_; }

 private:
  struct Entry {
    Tracer tracer;
    double volume;
    double measured;
  };
  std::vector<Entry> entries_;
  Weights weights_;
  CoverTracer cover_;
};

}  // namespace swctt
