#pragma once

#include <string>
#include <vector>

#include "fit/measured_data.h"
#include "results/run_results.h"

namespace swctt {

/// Scale factors of the residuals of each tracer: residual = factor x
/// (measured - model).
struct Weights {
  double a = 1;
  double b = 1;
  double of(Tracer tracer) const { return tracer == Tracer::kA ? a : b; }
};

/// The weights asked for by `--weights`: "peak" (the default: 1 / the
/// tracer's peak measured value, so both tracers count alike), "none" (1
/// each, residuals in concentration units) or "A=w,B=w" (the factors given;
/// a tracer left out gets 0 and is not fitted). Throws swctt::Error (status
/// 2) for any other text, and (status 1) for peak scaling of a tracer whose
/// measured values are all 0.
Weights parse_weights(const std::string& text, const MeasuredData& data);

/// The residual vector of a fit: for every measured value of A, then of B,
/// with a non-zero weight, weight x (measured - model at its volume).
class Misfit {
 public:
  Misfit(const MeasuredData& data, Weights weights);

  /// Number of residuals.
  std::size_t size() const { return entries_.size(); }

  /// Writes the residuals of `result` into `out` (size() values).
  void residuals(const DataSetResult& result, double* out) const;

  /// The sum of squared residuals of `result`.
  double sum_of_squares(const DataSetResult& result) const;

  /// The sum of squared residuals of no response at all (a model that is 0
  /// everywhere): of the weighted measured values themselves.
  double null_sum_of_squares() const;

  /// Whether any residual is of tracer `tracer`.
  bool uses(Tracer tracer) const;

  const Weights& weights() const { return weights_; }

 private:
  struct Entry {
    Tracer tracer;
    double volume;
    double measured;
  };
  std::vector<Entry> entries_;
  Weights weights_;
};

}  // namespace swctt
