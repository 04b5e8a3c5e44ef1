#pragma once

#include "report/report.h"
#include "state/run_state.h"

namespace swctt {

/// The mean concentration of a step's production, amount / bbl / (ft3 per
/// bbl), one chain rounded once; `volume` must not be 0.
float step_mean_concentration(float amount, float volume);

/// Cumulative results after the last layer: QCUM, the moments, R18 to R23
/// with an R20 line every NPRINT steps, and the calculated BETA.
void run_cumulative(RunState& s, Report& report);

}  // namespace swctt
