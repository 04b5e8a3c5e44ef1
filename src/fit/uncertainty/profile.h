#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "fit/free_values/free_parameters.h"
#include "fit/model/misfit.h"
#include "fit/solving/solver.h"
#include "state/stop_signal.h"

namespace swctt {

class ThreadPool;

/// How one side of a profile interval ends.
enum class ProfileEnd {
  kFound,     ///< where the profile misfit crosses its threshold
  kAtBound,   ///< the misfit stays below the threshold up to the value's bound
  kNotFound,  ///< the search failed (a model run failed, or it ran out of steps)
};

/// The text of an end in the JSON: "found", "bound", "not found".
const char* profile_end_name(ProfileEnd end);

/// A point of the profile: the value held, the sum of squares with the
/// other free values fitted again.
struct ProfilePoint {
  double value = 0;
  double sum_of_squares = 0;
};

/// The profile interval of one free value at confidence `level`: where the
/// sum of squared residuals, with the other free values fitted again at
/// every point, stays below RSS_min (1 + F(1, n - p; level) / (n - p)).
struct ProfileInterval {
  std::size_t index = 0;  ///< of the free value
  std::string name;
  double level = 0.95;
  double best_sum_of_squares = 0;   ///< RSS_min, at the best fit
  double threshold = 0;             ///< the sum of squares at the ends
  std::optional<double> low, high;  ///< none where the search failed
  ProfileEnd low_end = ProfileEnd::kNotFound, high_end = ProfileEnd::kNotFound;
  std::string note;                 ///< why an end was not found
  std::vector<ProfilePoint> curve;  ///< every point evaluated and the best fit, by value
  std::size_t refits = 0;           ///< of the other values, both sides
  /// An end lies further than a quarter of the linearised interval's width
  /// from that interval's end.
  bool disagrees = false;
};

/// The profile intervals of the free values `which` (indices into the
/// fit's values), at the fit's best values `best`. Each side of each value
/// is searched outwards from the best fit, in steps growing from half the
/// linearised half-width, to the first crossing of the threshold, closed
/// by root-finding (find_crossing); each point fits the other values again,
/// from where the last point of that side left them. The sides are
/// independent and run on the pool, as do the refits' difference runs; the
/// result does not depend on the number of threads. When `stop` is set the
/// search throws the stop before its next point.
std::vector<ProfileInterval> profile_intervals(const ParameterSet& parameters, const Misfit& misfit,
                                               const FitResult& best,
                                               const std::vector<std::size_t>& which, double level,
                                               int max_iterations, ThreadPool* pool,
                                               const StopSignal* stop = nullptr);

}  // namespace swctt
