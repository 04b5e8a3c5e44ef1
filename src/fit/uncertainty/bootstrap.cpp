/*
 * Splits a fit into model values and per-tracer residuals once, in the constructor, then makes
 * each new data set by adding noise to those model values. Drawing changes only the caller's
 * random stream, so one object can serve many draws.
 */
#include "fit/uncertainty/bootstrap.h"

#include <cmath>

#include "state/error.h"
#include "stats/summary.h"

namespace swctt {

BootstrapData::BootstrapData(const Misfit& misfit, const std::vector<double>& residuals,
                             NoiseModel noise, std::size_t free_values)
    : misfit_(misfit), noise_(noise) {
  const std::size_t n = misfit.size();
  // Equality is refused too: n - free_values divides below, and as an unsigned difference it would
  // wrap if negative.
  if (n <= free_values || residuals.size() != n) {
    throw Error("a bootstrap needs more measured values than free values, and their residuals");
  }
  // With 50 residuals and 2 free values this is sqrt(50 / 48), about 1.021.
  const double inflation = std::sqrt(static_cast<double>(n) / static_cast<double>(n - free_values));
  for (std::size_t i = 0; i < n; ++i) {
    // residual = weight x (measured - model)
    const double concentration = residuals[i] / misfit.weights().of(misfit.tracer(i));
    fitted_.push_back(misfit.measured(i) - concentration);
    tracers_[static_cast<std::size_t>(misfit.tracer(i))].residuals.push_back(concentration);
  }
  for (TracerNoise& t : tracers_) {
    if (t.residuals.empty()) continue;
    double mean = 0;
    for (const double r : t.residuals) mean += r / static_cast<double>(t.residuals.size());
    for (double& r : t.residuals) r = (r - mean) * inflation;
    // Taken after centring and scaling: with a mean of 0, the root mean square is the standard
    // deviation.
    t.level = root_mean_square(sum_of_squares(t.residuals), t.residuals.size());
  }
}

Misfit BootstrapData::draw(RandomStream& random) const {
  std::vector<double> values(fitted_.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    // The list cannot be empty here, because the constructor put this value's own residual into
    // it.
    const TracerNoise& t = of(misfit_.tracer(i));
    const double noise = noise_ == NoiseModel::kNormal
                             ? t.level * random.normal()
                             : t.residuals[random.index_below(t.residuals.size())];
    values[i] = fitted_[i] + noise;
  }
  return misfit_.with_measured(values);
}

}  // namespace swctt
