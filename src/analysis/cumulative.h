#pragma once

#include "report/report.h"
#include "state/run_state.h"

namespace swctt {

/// Cumulative results after the last layer: QCUM, the moments, R18 to R23
/// with an R20 line every NPRINT steps, and the calculated BETA.
void run_cumulative(RunState& s, Report& report);

}  // namespace swctt
