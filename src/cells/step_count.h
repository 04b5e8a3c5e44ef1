#pragma once

#include <cstdint>
#include <string_view>

#include "state/run_state.h"

namespace swctt {

/// Number of steps of a phase that lasts `duration` days: q = duration / DT at
/// extended precision, truncated toward zero, plus one when q exceeds the
/// truncated count by more than 0.5 (a fraction of exactly 0.5 adds none).
/// Throws a layer failure naming `phase` when the count does not fit a
/// 32-bit count (or q is not a number).
std::int32_t phase_steps(const RunState& s, float duration, std::string_view phase);

}  // namespace swctt
