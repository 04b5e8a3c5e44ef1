#pragma once

#include "fit/model/misfit.h"
#include "fit/solving/solver.h"

namespace swctt {

/// Below this fall of the cost from its start, relative to the start, the
/// fit has moved nothing that the data see.
inline constexpr double kNoFall = 1e-3;

/// Mends what the solver's own account of a fit to `misfit` leaves open. An
/// interval that reaches past a value's bound is cut there
/// (interval_clipped): the value cannot lie beyond it. A fit whose data
/// determine none of the free values is not called converged, and
/// `undetermined` says why: every free value ended on a bound; or the fitted
/// response is no closer to the data than no response at all (nothing in
/// them is the model's); or the cost fell by less than kNoFall of itself
/// while no value's interval is narrower than its bounds.
void judge_fit(FitResult& result, const Misfit& misfit);

}  // namespace swctt
