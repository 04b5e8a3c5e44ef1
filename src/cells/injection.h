#pragma once

#include "report/report.h"
#include "state/run_state.h"

namespace swctt {

/// Injection phase of the current layer: R8, the table build, R9, then the
/// steps with an R10 line every NPRINT steps. Leaves NFRONT, the active
/// window and the cell levels to the soak phase.
void run_injection(RunState& s, Report& report);

}  // namespace swctt
