/*
 * Turns a duration into a whole number of time steps.
 */
#include "cells/step_count.h"

#include <cmath>
#include <string>

#include "state/failure.h"
#include "state/precision.h"

namespace swctt {

std::int32_t phase_steps(const RunState& s, float duration, std::string_view phase) {
  const Wide q = wide(duration) / wide(s.DT);
  const Wide whole = std::trunc(q);
  // With DT 0.5, a duration of 1.25 gives q = 2.5 and 2 steps; q = 2.6 gives 3. A negative q is
  // only truncated: -2.6 gives -2.
  const Wide count = (q - whole > 0.5L) ? whole + 1.0L : whole;
  // Converting a quotient outside the count range would be undefined.
  if (!(std::fabs(count) <= 2147483647.0L)) {
    // The negated test also brings a NaN here, as from 0 / 0.
    throw layer_failure(s, "the " + std::string(phase) +
                               " phase needs more steps than a count can hold; "
                               "check its duration and the time step DT");
  }
  return static_cast<std::int32_t>(count);
}

}  // namespace swctt
