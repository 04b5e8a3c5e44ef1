#pragma once

#include "report/report.h"
#include "state/run_state.h"

namespace swctt {

/// Soak phase of the current layer: R11, and when the soak has steps R12
/// and an R10 line every 5 x NPRINT steps.
void run_soak(RunState& s, Report& report);

}  // namespace swctt
