#pragma once

#include <span>
#include <string>
#include <vector>

#include "fit/data/measured_data.h"
#include "fit/model/misfit.h"
#include "fit/solving/solver.h"
#include "stats/residual_tests.h"

namespace swctt {

/// A test of the residuals is taken as evidence of a systematic misfit when
/// its p-value is below this. With the runs test and the trend on each of
/// two or three tracers, residuals of white noise raise a warning in about
/// one fit in a hundred (measured over seeded data sets by the tests).
inline constexpr double kSystematicLevel = 0.001;

/// What the residuals of one tracer say about the model.
struct TracerResidualTests {
  Tracer tracer = Tracer::kA;
  std::string label;  ///< the tracer's column as the user named it
  std::size_t count = 0;
  RunsTest runs;
  double lag1 = 0;           ///< lag-1 autocorrelation
  double lag1_p = 1;         ///< one-sided, of a positive autocorrelation this large
  double durbin_watson = 2;  ///< about 2 for independent residuals
  Trend trend;               ///< of the residual (concentration units) against the volume (bbl)
  bool stretches = false;    ///< too few runs or neighbours alike: stretches of one sign
  bool trending = false;     ///< a trend against the volume
};

/// The residual tests of every tracer fitted, and the warnings they give.
struct ResidualDiagnostics {
  std::vector<TracerResidualTests> tracers;
  std::vector<std::string> warnings;
};

/// The tests of each tracer's residuals at a fit, in the order of the
/// volumes: the runs test, the lag-1 autocorrelation and Durbin-Watson,
/// and the trend against the volume. `residuals` are the misfit's
/// (weighted); `data` names the tracers. A tracer of fewer than 10
/// residuals is not tested.
ResidualDiagnostics diagnose_residuals(const Misfit& misfit, std::span<const double> residuals,
                                       const MeasuredData& data);

/// A warning for every fitted value that ended on one of its bounds.
std::vector<std::string> bound_warnings(const FitResult& fit);

}  // namespace swctt
