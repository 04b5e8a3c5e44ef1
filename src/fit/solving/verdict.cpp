/*
 * Cuts each known interval at the bounds and looks for a reason to say that the data determined
 * nothing; finding one also withdraws the fit's converged flag.
 */
#include "fit/solving/verdict.h"

#include <algorithm>
#include <cmath>

namespace swctt {

namespace {

// The interval tells something about the value: it is known and narrower
// than the stretch the bounds leave.
bool narrowed(const FittedValue& v) {
  if (!v.standard_error) return false;
  // An infinite bound makes the right side infinite, so there any finite interval counts as
  // narrowed.
  return v.high - v.low < v.parameter.upper - v.parameter.lower;
}

}  // namespace

void judge_fit(FitResult& result, const Misfit& misfit) {
  bool all_at_bounds = !result.values.empty();
  bool any_narrowed = false;
  for (FittedValue& v : result.values) {
    all_at_bounds = all_at_bounds && v.at_bound;
    // Asked before the clipping below: with bounds 0 and 1, an interval from -3 to 0.5 is 3.5 wide
    // and fails, but clipped to 0.5 it would pass.
    any_narrowed = any_narrowed || narrowed(v);
    if (!v.standard_error) continue;
    const double low = std::max(v.low, v.parameter.lower);
    const double high = std::min(v.high, v.parameter.upper);
    v.interval_clipped = low != v.low || high != v.high;
    v.low = low;
    v.high = high;
  }
  const double fall = result.initial_cost - result.cost;
  // Negated so that a cost that is not a number counts as no fall.
  const bool no_fall = !(fall > kNoFall * result.initial_cost);
  if (all_at_bounds) {
    result.undetermined = result.values.size() == 1 ? "the free value ended on its bound"
                                                    : "every free value ended on one of its bounds";
  } else if (!(2 * result.cost < misfit.null_sum_of_squares())) {
    result.undetermined = "the fitted response is no closer to the data than no response at all";
  } else if (no_fall && !any_narrowed) {
    result.undetermined =
        "the cost barely moved from its start, and no interval is narrower than the bounds";
  }
  if (!result.undetermined.empty()) result.converged = false;
}

}  // namespace swctt
