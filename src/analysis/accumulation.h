#pragma once

#include "state/run_state.h"

namespace swctt {

/// Layer accumulation: adds the layer's DVOL to QSTEP(1..NPROD) and updates
/// NMAX from NLAST by the span rule (a layer numbered 1 replaces it).
void accumulate_layer(RunState& s);

}  // namespace swctt
