#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "fit/job/fit_spec.h"
#include "fit/model/misfit.h"
#include "stats/random_draws.h"

namespace swctt {

/// The data sets of a bootstrap: at every measured value the best fit's
/// model (the measured value less its residual, the misfit's own values
/// applied) plus noise like the residuals. The residuals, in concentration
/// units, are taken per tracer, each tracer having its own precision; they
/// are centred and scaled by sqrt(n / (n - p)) (n residuals of the fit, p
/// free values), since the fit has made the residuals smaller than the
/// noise by about that much. Normal noise has the SD of the scaled
/// residuals.
class BootstrapData {
 public:
  /// `residuals` are the misfit's at the best fit of `free_values` values.
  BootstrapData(const Misfit& misfit, const std::vector<double>& residuals, NoiseModel noise,
                std::size_t free_values);

  /// A data set drawn from `random`, as the misfit of its values: one
  /// residual index (or one normal deviate) per measured value, in the
  /// misfit's order.
  Misfit draw(RandomStream& random) const;

  NoiseModel noise() const { return noise_; }
  /// The SD of a tracer's noise (the scaled residuals' root mean square); 0
  /// for a tracer without residuals.
  double level(Tracer tracer) const { return of(tracer).level; }

 private:
  struct TracerNoise {
    std::vector<double> residuals;  ///< centred and scaled, in concentration units
    double level = 0;
  };
  const TracerNoise& of(Tracer tracer) const { return tracers_[static_cast<std::size_t>(tracer)]; }

  Misfit misfit_;
  NoiseModel noise_;
  std::vector<double> fitted_;  ///< per residual, the model at the best fit
  std::array<TracerNoise, 3> tracers_;
};

}  // namespace swctt
