/*
 * Turns the results of one step refinement into an observed order, a value at step zero and the
 * deck's error against it. The levels are sorted and cut to the finest three; the finest two are
 * then extrapolated with the order the three gave, or with 1.
 */
#include "check/richardson.h"

#include <algorithm>
#include <cmath>

#include "output/number_text.h"

namespace swctt {

RefinementEstimate estimate_refinement(std::vector<RefinedValue> levels) {
  RefinementEstimate e;
  std::sort(levels.begin(), levels.end(),
            [](const RefinedValue& a, const RefinedValue& b) { return a.power < b.power; });
  const auto deck = std::find_if(levels.begin(), levels.end(),
                                 [](const RefinedValue& v) { return v.power == 0; });
  if (deck == levels.end()) return e;
  // Taken before the cut below: with powers -3 to 0 the deck's level is dropped, yet the error
  // still needs its value.
  const double deck_value = deck->value;
  if (levels.size() > 3) levels.resize(3);
  for (const RefinedValue& v : levels) e.powers.push_back(v.power);
  if (levels.size() < 2) {
    e.assumed = "no level besides the deck's";
    return e;
  }
  const RefinedValue& fine = levels[0];
  const RefinedValue& next = levels[1];
  if (levels.size() == 3 && next.power == fine.power + 1 && levels[2].power == next.power + 1) {
    const double coarse_step = levels[2].value - next.value, fine_step = next.value - fine.value;
    // Values 1.0, 1.1 and 1.3, finest first, give 0.2 / 0.1 = 2, so order 1, and the extrapolation
    // is 1.0 - 0.1 = 0.9.
    const double ratio = coarse_step / fine_step;
    if (coarse_step == 0 && fine_step == 0) {
      e.assumed = "the three values agree";
    } else if (!(ratio > 0) || !std::isfinite(ratio)) {
      e.assumed = "the three values are not monotone";
    } else {
      e.order = std::log2(ratio);
      if (*e.order >= kLeastOrder && *e.order <= kLargestOrder) {
        e.order_used = *e.order;
      } else {
        e.assumed = "the observed order " + significant_text(*e.order, 3) + " lies outside " +
                    significant_text(kLeastOrder, 2) + " to " + significant_text(kLargestOrder, 2);
      }
    }
  } else {
    e.assumed = "two levels";
  }
  const double r = std::exp2(next.power - fine.power);
  const double denominator = std::pow(r, e.order_used) - 1;
  e.extrapolated = fine.value + (fine.value - next.value) / denominator;
  e.error = deck_value - *e.extrapolated;
  return e;
}

}  // namespace swctt
