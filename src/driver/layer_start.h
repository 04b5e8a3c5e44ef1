#pragma once

#include "state/run_state.h"

namespace swctt {

/// Layer start: clears the cells, sets the active window and derives the
/// layer's scaled quantities (VCELL, QINJ, QPROD, FLUX, DTAU, ALPHA, BETA,
/// RINV, TWOB) from the deck values. Throws a layer failure, before
/// dividing, when the deck values leave one of the formulas undefined.
void start_layer(RunState& s);

}  // namespace swctt
