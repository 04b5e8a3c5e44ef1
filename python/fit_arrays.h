#pragma once

#include <pybind11/pybind11.h>

#include "fit/outputs/outcome.h"

namespace swctt::python {

/// The arrays of a fit, for swctt.FitResult: at the measured points
/// ('volume', 'time' on a time axis) per tracer measured ('A', 'B', 'C')
/// the 'measured' values, the 'fitted' model and the 'residuals', measured
/// less fitted (NaN where nothing was measured); with a Monte Carlo loop its
/// 'draws' (the refitted values, the uncertain inputs drawn, whether each
/// refit converged); with the posterior its 'chain' (the samples by step,
/// walker and value, their log densities, burn-in and thinning).
pybind11::dict fit_arrays(const FitOutcome& outcome);

}  // namespace swctt::python
