#pragma once

#include <cstdint>

#include "report/report.h"
#include "state/observer.h"
#include "state/precision.h"
#include "state/run_state.h"

namespace swctt {

/// Injection phase of the current layer: R8, the table build, R9, then the
/// steps with an R10 line every NPRINT steps. Leaves NFRONT, the active
/// window and the cell levels to the soak phase. Checks the observer's stop
/// signal before every step.
void run_injection(RunState& s, Report& report, const LayerObserver& observer = LayerObserver());

/// Set-up of the injection phase: R8, the table build, NINJ, R9 and BETA1.
void begin_injection(RunState& s, Report& report);

/// End time of injection step N, N x DT unrounded; TINJ_T holds it rounded.
inline Wide injection_end_time(const RunState& s, std::int32_t N) {
  return static_cast<Wide>(N) * wide(s.DT);
}

/// The injection steps whose inlet holds CINJ: the steps of 1..NINJ whose
/// end time, as stored, does not pass TINJ. Reads NINJ, DT and TINJ.
std::int32_t slug_steps(const RunState& s);

/// Injection step N: end time and volume, the inlet, the outward sweep over
/// the active window, the copy to the old level, the new ISTART and the
/// progress line; the tracer in place (MBIN) is summed only on a step that
/// prints it. Throws a layer failure when the sweep passes cell 250
/// without meeting a clean cell (the tracer has reached the model's edge).
void injection_step(RunState& s, Report& report, std::int32_t N);

}  // namespace swctt
