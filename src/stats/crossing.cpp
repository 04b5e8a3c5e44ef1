/*
 * Searches outwards from a known point for a sign change, then narrows it down. The first loop
 * moves an inner and an outer point along in growing steps until the function's sign differs
 * between them, the limit is reached or the evaluations run out. The resulting bracket goes to
 * Boost's solver, and both phases draw on one count of evaluations. Ordinary failures come back as
 * an outcome; only unusable arguments throw.
 */
#include "stats/crossing.h"

#include <boost/math/tools/toms748_solve.hpp>

#include <cmath>
#include <cstdint>
#include <utility>

#include "state/error.h"

namespace swctt {

namespace {

// Ends the root-finding from inside Boost's solver when the function is not
// finite; caught below, never passed on.
struct NotFinite {
  double x;
};

}  // namespace

Crossing find_crossing(const std::function<double(double)>& f, double start, double f_start,
                       double step, double limit, const CrossingSettings& settings) {
  if (f_start == 0 || !std::isfinite(f_start)) {
    throw Error("a crossing search needs a start where the function is finite and not 0");
  }
  // The product is positive only if step points from start towards limit, whichever way that is.
  // The negation also refuses a NaN limit.
  if (step == 0 || !std::isfinite(step) || !((limit - start) * step > 0)) {
    throw Error("a crossing search needs a step towards its limit");
  }
  if (!(settings.growth > 1) || !(settings.tolerance > 0) || settings.max_evaluations < 1) {
    throw Error("a crossing search needs growth > 1, a positive tolerance and evaluations");
  }
  const bool start_positive = f_start > 0;
  Crossing c;
  c.inside = c.outside = start;

  // Bracketing: outwards in growing steps until the sign changes.
  double inner = start;
  double f_inner = f_start;
  double outer = start;
  double f_outer = f_start;
  double offset = step;
  for (;;) {
    if (c.evaluations >= settings.max_evaluations) {
      c.outcome = Crossing::Outcome::kOutOfSteps;
      c.x = inner;
      return c;
    }
    // From start 0 with step 1 and growth 2 the points are 1, 3, 7; a limit of 5 turns the third
    // into 5.
    outer = inner + offset;
    // Multiplying by step makes one test serve both directions. If outer overflows to an infinite
    // limit, the difference is NaN and also counts as at the limit.
    const bool at_limit = !((limit - outer) * step > 0);
    if (at_limit) outer = limit;
    f_outer = f(outer);
    ++c.evaluations;
    if (!std::isfinite(f_outer)) {
      c.outcome = Crossing::Outcome::kUnevaluable;
      c.x = outer;
      return c;
    }
    if (f_outer == 0 || (f_outer > 0) != start_positive) break;
    inner = outer;
    f_inner = f_outer;
    // Keeps both ends on the last point with the start's sign, so that an early return reports no
    // bracket.
    c.inside = c.outside = inner;
    if (at_limit) {
      c.outcome = Crossing::Outcome::kAtLimit;
      c.x = limit;
      return c;
    }
    offset *= settings.growth;
  }
  c.inside = inner;
  c.outside = outer;
  if (f_outer == 0) {
    c.x = outer;
    return c;
  }

  // Closing the bracket [inner, outer], taken in increasing order.
  const bool rising = inner < outer;
  // The solver needs its lower end first, so a search towards smaller x swaps the ends and their
  // values.
  const double a = rising ? inner : outer;
  const double b = rising ? outer : inner;
  const double fa = rising ? f_inner : f_outer;
  const double fb = rising ? f_outer : f_inner;
  const auto counted = [&](double x) {
    const double value = f(x);
    ++c.evaluations;
    if (!std::isfinite(value)) throw NotFinite{x};
    return value;
  };
  const auto close_enough = [&](double lo, double hi) { return hi - lo <= settings.tolerance; };
  // Passed by reference: the solver takes it as the most evaluations it may make and overwrites it
  // with the number used.
  auto iterations = static_cast<std::uintmax_t>(settings.max_evaluations - c.evaluations);
  std::pair<double, double> bracket;
  try {
    bracket = boost::math::tools::toms748_solve(counted, a, b, fa, fb, close_enough, iterations);
  } catch (const NotFinite& failure) {
    // inside and outside still hold the bracket from the outward search.
    c.outcome = Crossing::Outcome::kUnevaluable;
    c.x = failure.x;
    return c;
  }
  // Undoes the swap, so that inside is again the end nearer the start.
  c.inside = rising ? bracket.first : bracket.second;
  c.outside = rising ? bracket.second : bracket.first;
  c.x = (bracket.first + bracket.second) / 2;
  if (!close_enough(bracket.first, bracket.second)) c.outcome = Crossing::Outcome::kOutOfSteps;
  return c;
}

}  // namespace swctt
