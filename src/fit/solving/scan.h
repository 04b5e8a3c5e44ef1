#pragma once

#include <string>
#include <utility>
#include <vector>

#include "fit/free_values/deck_values.h"
#include "fit/free_values/free_parameters.h"
#include "fit/free_values/response_values.h"
#include "fit/job/fit_spec.h"
#include "fit/model/misfit.h"
#include "state/stop_signal.h"

namespace swctt {

class ThreadPool;

/// A grid of values of one parameter.
struct ScanGrid {
  FreeParameter parameter;
  std::vector<double> values;  ///< LO, LO + STEP, ... up to HI, rounded to reals
};

/// The grid of `spec` for a deck of `layers` layers. Throws swctt::Error
/// (status 2) for a name that is not a parameter, a value of the misfit
/// alone (BG_B, DILUTION, ...), STEP <= 0, HI < LO, LO or HI outside the
/// value's physical range, or more than 1000 values.
ScanGrid scan_grid(const ScanSpec& spec, int layers);

/// The run at one grid value.
struct ScanPoint {
  double value = 0;
  bool ok = false;
  std::string failure;  ///< why the run failed, when it did
  double sum_of_squares = 0;
  double rms = 0;
  std::vector<std::pair<double, double>> a_curve, b_curve;  ///< the model's step means, adjusted
};

/// Runs `deck` once per grid value, with that value written in (and, for a
/// flow fraction, the last layer balanced against `base`), on the pool's
/// threads, each point with its own model. The points come back in grid
/// order and do not depend on the number of threads. When `stop` is set (a
/// signal's number), no further run starts and the scan throws the stop.
/// The misfit's own values (backgrounds, dilution, scales) are `adjustment`
/// throughout; the cover deck runs too where the misfit reads the cover
/// tracer.
std::vector<ScanPoint> run_scan(const ScanGrid& grid, const DeckValues& deck,
                                const DeckValues& base, const Misfit& misfit, ThreadPool& pool,
                                const StopSignal* stop = nullptr,
                                const ResponseAdjustment& adjustment = {});

}  // namespace swctt
