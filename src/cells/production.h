#pragma once

#include "report/report.h"
#include "state/observer.h"
#include "state/run_state.h"

namespace swctt {

/// Production phase of the current layer: set-up for the production rate
/// (table rebuild), R13, R14, the recorded steps with an R15 line every
/// NPRINT steps, and R16 (end by time) or R17 (end by depletion), which it
/// returns. Adds every recorded step's produced amounts to CAQ and CBQ.
/// Checks the observer's stop signal before every step.
ProductionEnd run_production(RunState& s, Report& report, LayerObserver& observer);

}  // namespace swctt
