#pragma once

#include "report/report.h"
#include "state/observer.h"
#include "state/run_state.h"

namespace swctt {

/// Soak phase of the current layer: R11, and when the soak has steps R12
/// and an R10 line every 5 x NPRINT steps. The tracer in place (MBIN) is
/// summed only on the steps that print it. Checks the observer's stop signal
/// before every step.
void run_soak(RunState& s, Report& report, const LayerObserver& observer = LayerObserver());

}  // namespace swctt
