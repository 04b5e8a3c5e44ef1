#pragma once

#include "report/report.h"
#include "state/run_state.h"

namespace swctt {

/// Exponential tail continuation: R24 / R25 for a tracer not continued, then
/// R26, or R27 to R29 with the continued BETA. Returns true when R27 to R29
/// were written.
bool continue_tail(RunState& s, Report& report);

}  // namespace swctt
