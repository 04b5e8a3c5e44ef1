#pragma once

#include <functional>

namespace swctt {

/// How find_crossing searches.
struct CrossingSettings {
  double tolerance = 1e-6;   ///< the crossing is found once it is bracketed this closely (in x)
  double growth = 2;         ///< each bracketing step is this many times the last (> 1)
  int max_evaluations = 60;  ///< of the function, bracketing and root-finding together
};

/// Where a function changes sign on the way from a start to a limit.
struct Crossing {
  enum class Outcome {
    kFound,        ///< x is the crossing, to the tolerance
    kAtLimit,      ///< no change of sign up to the limit: x is the limit
    kOutOfSteps,   ///< the evaluations ran out; x is the last point reached
    kUnevaluable,  ///< the function was not finite at x
  };
  Outcome outcome = Outcome::kFound;
  double x = 0;
  /// The last bracket: `inside` still has the start's sign; `outside`, when
  /// found, the other (else it equals `inside`).
  double inside = 0, outside = 0;
  int evaluations = 0;  ///< of the function
};

/// Finds the first change of sign of f on the way from `start` towards
/// `limit` (which may be infinite), for a function whose value at the start,
/// `f_start`, is not 0: a profile's misfit less its threshold, from the best
/// fit outwards. Brackets first, with points start + step, start + step (1 +
/// growth), ... (the steps growing by `growth`; the last one clamped to the
/// limit), then closes the bracket with TOMS Algorithm 748 (Boost.Math). A
/// sign change between two bracketing points and back is not seen. Throws
/// swctt::Error when f_start is 0 or not finite, when `step` is 0 or
/// points away from the limit, or when the settings are not sound.
Crossing find_crossing(const std::function<double(double)>& f, double start, double f_start,
                       double step, double limit, const CrossingSettings& settings = {});

}  // namespace swctt
