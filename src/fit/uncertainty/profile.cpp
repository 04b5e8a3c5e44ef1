/*
 * Finds, for chosen free values, the points on either side of the best fit where the refitted sum
 * of squares rises to a threshold. profile_intervals makes two sides per value and runs
 * search_side on each through the pool; search_side gives find_crossing a SideSearch as the
 * function to evaluate. Each task writes to its own Side alone, and the intervals are put together
 * once all sides are done. The cost of a FitResult is half a sum of squares, so it is doubled
 * wherever it meets a threshold or a curve.
 */
#include "fit/uncertainty/profile.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "fit/model/forward_model.h"
#include "fit/model/problem.h"
#include "fit/solving/refit.h"
#include "parallel/thread_pool.h"
#include "state/error.h"
#include "stats/crossing.h"
#include "stats/profile_threshold.h"

namespace swctt {

namespace {

// The share of the linearised interval's width by which an end may differ
// before the two intervals are said to disagree.
constexpr double kDisagreement = 0.25;
// Evaluations one side may use before it ends as kNotFound. Unless the held value is the only free
// one, each evaluation is a whole refit.
constexpr int kMostPoints = 40;

// The scale of a value, as the solver's difference steps take it.
double scale_of(double x) { return std::max(std::abs(x), 0.01); }

// One side of one value's profile.
struct Side {
  std::size_t value = 0;  ///< index of the free value
  bool upward = false;
  // Stays empty unless a crossing was found or the bound was reached; `how` tells which.
  std::optional<double> end;
  ProfileEnd how = ProfileEnd::kNotFound;
  // Can hold the failure of a point that the search later got past, so it is read only when `end`
  // is empty.
  std::string note;
  // In the order evaluated, not sorted; points that failed are absent.
  std::vector<ProfilePoint> points;
  std::size_t refits = 0;
};

// The function whose crossing is sought, with a memory: each refit leaves its values as the start
// of the next, so a point's result can depend on the points before it. One object therefore serves
// one side and must not be called from two threads at once.
class SideSearch {
 public:
  SideSearch(const ParameterSet& parameters, const Misfit& misfit, const FitResult& best,
             int max_iterations, ThreadPool* pool, const StopSignal* stop, Side& side)
      : parameters_(parameters),
        misfit_(misfit),
        max_iterations_(max_iterations),
        pool_(pool),
        stop_(stop),
        side_(side) {
    // others_ and keep_ stay parallel: others_[k] is the value at index keep_[k]. With three free
    // values and value 1 held, keep_ is {0, 2}.
    for (std::size_t j = 0; j < best.x.size(); ++j) {
      if (j == side.value) continue;
      others_.push_back(best.x[j]);
      keep_.push_back(j);
    }
    held_ = best.x;
  }

  // The sum of squares at `value` with the other values fitted again; NaN
  // where a model run fails.
  double sum_of_squares(double value) {
    // Stands outside the try block, so that a stop raised here ends the search instead of being
    // noted as a failed point.
    check_stop(stop_);
    double rss = std::numeric_limits<double>::quiet_NaN();
    try {
      // The value held, the others free from where the last point left them.
      held_[side_.value] = value;
      // A refit moves others_ but not held_, so held_ is brought up to date before the subset is
      // made from it.
      for (std::size_t k = 0; k < keep_.size(); ++k) held_[keep_[k]] = others_[k];
      const ParameterSet rest = parameters_.subset(keep_, held_);
      if (rest.size() == 0) {
        // Nothing left to fit: the residuals as the fit has them.
        FitProblem problem(rest, misfit_, model_);
        std::vector<double> r(misfit_.size());
        // The throw is caught below, which turns a failed run into a note and a NaN like a failed
        // refit.
        if (!problem.residuals(nullptr, r.data())) throw Error(problem.last_failure());
        rss = 0;
        for (const double residual : r) rss += residual * residual;
      } else {
        const FitResult fit = refit(rest, misfit_, others_, model_, max_iterations_, pool_);
        ++side_.refits;
        // Reached only when the refit returned: after a failure the next point starts from the
        // last values that worked.
        others_ = fit.x;
        rss = 2 * fit.cost;
      }
    } catch (const Error& error) {
      side_.note = error.what();
    }
    // A failed point stays out of the curve, while its NaN goes back through the threshold's
    // subtraction to the root finder.
    if (std::isfinite(rss)) side_.points.push_back({value, rss});
    return rss;
  }

 private:
  const ParameterSet& parameters_;
  const Misfit& misfit_;
  int max_iterations_;
  ThreadPool* pool_;
  const StopSignal* stop_;
  Side& side_;
  ForwardModel model_;
  std::vector<double> others_;     ///< where the last point left the other values
  std::vector<std::size_t> keep_;  ///< the other values' indices
  std::vector<double> held_;       ///< every value, the held one at the point's
};

// Fills `side` with the end in its direction, or leaves it empty with a note. Everything the
// search evaluates is recorded in the side by the SideSearch, whatever the outcome.
void search_side(const ParameterSet& parameters, const Misfit& misfit, const FitResult& best,
                 double threshold, int max_iterations, ThreadPool* pool, const StopSignal* stop,
                 Side& side) {
  const FittedValue& v = best.values[side.value];
  const double x = best.x[side.value];
  const double limit = side.upward ? v.parameter.upper : v.parameter.lower;
  // A best value on its bound leaves no room to step, so the bound is the end and no model is run.
  // The comparison is exact: a value just inside the bound is still searched.
  if (x == limit) {
    side.end = limit;
    side.how = ProfileEnd::kAtBound;
    return;
  }
  // Half the linearised half-width, or a few percent of the value without it.
  const double half_width = v.standard_error ? best.t * *v.standard_error : 0;
  // With t = 2 and a standard error of 0.1 the half-width is 0.2 and the first step 0.1. Without a
  // standard error a value of 5 also steps by 0.1, and a value of 0 by 0.0002, thanks to the floor
  // in scale_of.
  double step = half_width > 0 ? half_width / 2 : 0.02 * scale_of(x);
  CrossingSettings settings;
  // The part tied to the value's size keeps a tiny standard error from asking for needless
  // precision. For a value of 5 with standard error 0.1 the tolerance is max(1e-4, 5e-6) = 1e-4.
  settings.tolerance = v.standard_error && *v.standard_error > 0
                           ? std::max(1e-3 * *v.standard_error, 1e-6 * scale_of(x))
                           : 1e-4 * scale_of(x);
  settings.max_evaluations = kMostPoints;
  SideSearch search(parameters, misfit, best, max_iterations, pool, stop, side);
  const auto excess = [&](double value) { return search.sum_of_squares(value) - threshold; };
  // Known from the fit, so the starting point costs no evaluation. It is negative, because
  // profile_intervals refuses a threshold that is not above the best sum of squares.
  const double start_excess = 2 * best.cost - threshold;
  const Crossing c =
      find_crossing(excess, x, start_excess, side.upward ? step : -step, limit, settings);
  switch (c.outcome) {
    case Crossing::Outcome::kFound:
      side.end = c.x;
      side.how = ProfileEnd::kFound;
      break;
    case Crossing::Outcome::kAtLimit:
      side.end = limit;
      side.how = ProfileEnd::kAtBound;
      break;
    case Crossing::Outcome::kOutOfSteps:
      // Replaces the note of any single failed point, since running out of points is what ended
      // the search.
      side.note = "no crossing of the threshold in " + std::to_string(kMostPoints) + " points";
      break;
    case Crossing::Outcome::kUnevaluable:
      // A message left by the failed run says more than this general one, so it is kept.
      if (side.note.empty()) side.note = "the model could not be fitted there";
      break;
  }
}

}  // namespace

const char* profile_end_name(ProfileEnd end) {
  switch (end) {
    case ProfileEnd::kFound:
      return "found";
    case ProfileEnd::kAtBound:
      return "bound";
    case ProfileEnd::kNotFound:
      break;
  }
  return "not found";
}

std::vector<ProfileInterval> profile_intervals(const ParameterSet& parameters, const Misfit& misfit,
                                               const FitResult& best,
                                               const std::vector<std::size_t>& which, double level,
                                               int max_iterations, ThreadPool* pool,
                                               const StopSignal* stop) {
  const double best_rss = 2 * best.cost;
  const double threshold = profile_threshold(best_rss, best.residuals, best.x.size(), level);
  std::vector<Side> sides;
  for (const std::size_t j : which) {
    // Low before high: the sides of which[k] land at 2k and 2k + 1, where the assembly below looks
    // for them.
    for (const bool upward : {false, true}) {
      Side side;
      side.value = j;
      side.upward = upward;
      sides.push_back(side);
    }
  }
  if (threshold <= best_rss) {
    // A perfect fit (no residual left) has no profile to search.
    throw Error("a profile needs a fit that leaves some misfit");
  }
  // The vector has its full size by now, so the references handed to the tasks stay valid.
  for_each_index(pool, sides.size(), [&](std::size_t s) {
    search_side(parameters, misfit, best, threshold, max_iterations, pool, stop, sides[s]);
  });

  std::vector<ProfileInterval> intervals;
  for (std::size_t k = 0; k < which.size(); ++k) {
    const Side& low = sides[2 * k];
    const Side& high = sides[2 * k + 1];
    const FittedValue& v = best.values[which[k]];
    ProfileInterval interval;
    interval.index = which[k];
    interval.name = v.parameter.name;
    interval.level = level;
    interval.best_sum_of_squares = best_rss;
    interval.threshold = threshold;
    interval.low = low.end;
    interval.high = high.end;
    interval.low_end = low.how;
    interval.high_end = high.how;
    for (const Side* side : {&low, &high}) {
      // When both ends fail the note reads "lower end: ...; upper end: ...".
      if (!side->end && !side->note.empty()) {
        interval.note += (interval.note.empty() ? "" : "; ") +
                         std::string(side->upward ? "upper" : "lower") + " end: " + side->note;
      }
      interval.curve.insert(interval.curve.end(), side->points.begin(), side->points.end());
      interval.refits += side->refits;
    }
    // The search never evaluates the best fit itself, so it is added here. The sort then puts the
    // low side, recorded roughly outwards, in rising order.
    interval.curve.push_back({best.x[which[k]], best_rss});
    std::sort(interval.curve.begin(), interval.curve.end(),
              [](const ProfilePoint& a, const ProfilePoint& b) { return a.value < b.value; });
    if (v.standard_error) {
      const double width = v.high - v.low;
      const auto apart = [&](const std::optional<double>& end, double linear) {
        // A missing end counts as agreeing. For a linearised interval of 4 to 6 the allowance is
        // 0.25 x 2 = 0.5, so an upper end of 6.6 disagrees and one of 6.4 does not.
        return end && std::abs(*end - linear) > kDisagreement * width;
      };
      interval.disagrees = apart(interval.low, v.low) || apart(interval.high, v.high);
    }
    intervals.push_back(std::move(interval));
  }
  return intervals;
}

}  // namespace swctt
