#pragma once

#include "state/run_state.h"

namespace swctt {

/// Table build at the injection set-up: ADT, RWL, the radius factors RI and
/// the weight tables PA, QA, RB, SB, TB for cells 1..250 from ALPHA, DTAU,
/// TWOB, RW and XLMIX.
void build_tables(RunState& s);

/// Table rebuild at the production set-up: the five weight tables again from
/// ALPHA, DTAU, TWOB and ADT, with RI as the build left it.
void rebuild_tables(RunState& s);

}  // namespace swctt
