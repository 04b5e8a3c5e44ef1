#pragma once

#include <pybind11/pybind11.h>

#include "fit/job/fit_job.h"

namespace swctt::python {

/// The arrays of a fit job, for swctt.FitResult: at the measured points
/// 'volume' and 'time' (None on a volume axis), and per tracer measured
/// ('A', 'B', 'C') dicts of the 'measured' values, the 'fitted' model and
/// the 'residuals', measured less fitted (NaN where nothing was measured);
/// 'draws', the Monte Carlo loop of every source (None without one): the
/// 'names' (the free values, then the uncertain inputs), their 'values' one
/// row per draw (NaN for a draw that failed), 'converged' and 'cost' per
/// draw; 'chain', the posterior's (None without one): 'names', 'samples' by
/// step, walker and value, 'log_density' by step and walker, 'burn_in' and
/// 'thin'; 'warnings', the job's, once each.
pybind11::dict fit_arrays(const FitJobResult& job);

}  // namespace swctt::python
