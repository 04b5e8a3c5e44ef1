#include "cells/soak.h"

#include <cstdint>

#include "cells/cell_update.h"
#include "cells/step_count.h"
#include "state/precision.h"

namespace swctt {
namespace {

// One soak step over the active window: A decays, B gains what A loses.
// The tracer in place is summed only on the steps that print it: the cells
// are then independent of one another.
template <bool kSumInPlace>
void soak_step(RunState& s) {
  for (std::int32_t I = s.ISTART; I <= s.NFRONT; ++I) {
    s.CAN[I] = to_real(wide(s.CA[I]) * wide(s.DECAY));
    // One expression: CA x DECAY enters unrounded, not as stored in CAN.
    s.CB[I] =
        to_real(wide(s.CB[I]) + (wide(s.CA[I]) - wide(s.CA[I]) * wide(s.DECAY)) * wide(s.BETA1));
    if (s.CAN[I] < s.EPS) s.CAN[I] = 0.0f;  // B gets no floor in the soak
    if constexpr (kSumInPlace) add_in_place(s, I, s.CAN[I], s.CB[I]);
    s.CA[I] = s.CAN[I];
  }
}

}  // namespace

void run_soak(RunState& s, Report& report, const LayerObserver& observer) {
  report.write(Record::kFrontAndSoakHeading, {s.NFRONT});
  s.DECAY = to_real((wide(s.TWOB) - wide(s.ALPHA)) / (wide(s.TWOB) + wide(s.ALPHA)));
  s.IPR = 0;
  s.NSOAK = phase_steps(s, s.TSOAK, "soak");
  s.MBIN = 0.0f;
  // Only a count of exactly 0 leaves out R12; a negative count writes it
  // and runs no step.
  if (s.NSOAK == 0) return;
  report.write(Record::kSoakColumns, {});

  // The print interval of the soak, taken wide so that no NPRINT overflows.
  const std::int64_t interval = 5 * static_cast<std::int64_t>(s.NPRINT);
  for (std::int32_t N = 1; N <= s.NSOAK; ++N) {
    observer.at_step_boundary();
    if (s.IPR + 1 == interval) {
      soak_step<true>(s);
    } else {
      soak_step<false>(s);
    }
    ++s.IPR;
    s.TIME = to_real(static_cast<Wide>(N) * wide(s.DT));
    if (s.IPR == interval) {
      report.write(Record::kPhaseProgress, {s.TIME, s.MBIN});
      s.IPR = 0;
    }
    s.MBIN = 0.0f;
  }
}

}  // namespace swctt
