#include "cells/injection.h"

#include <string>

#include "cells/cell_update.h"
#include "cells/step_count.h"
#include "cells/tables.h"
#include "state/failure.h"
#include "state/precision.h"

namespace swctt {

void begin_injection(RunState& s, Report& report) {
  report.write(Record::kInjectionHeading, {});
  build_tables(s);
  s.NINJ = phase_steps(s, s.TFLOW, "injection");
  report.write(Record::kInjectionColumns, {});
  s.BETA1 = to_real(wide(s.BETA) + 1.0L);
}

namespace {

// Outward sweep from ISTART to the first clean cell at or beyond NFRONT.
// The tracer in place is summed only on the steps that print it.
template <bool kSumInPlace>
std::int32_t sweep_outward(RunState& s) {
  std::int32_t I = s.ISTART;
  for (; I <= kCells; ++I) {
    update_cell(s, I, I - 1);
    if (!floor_holds_tracer(s, I)) {
      if (I >= s.NFRONT) {
        s.NFRONT = I;  // the front cell is not counted in MBIN
        break;
      }
      s.INEXT = I;
    }
    if constexpr (kSumInPlace) add_in_place(s, I, s.CAN[I], s.CBN[I]);
  }
  return I;
}

}  // namespace

void injection_step(RunState& s, Report& report, std::int32_t N) {
  // BBLS starts from the unrounded end time, not from the stored TINJ_T.
  const Wide end_time = injection_end_time(s, N);
  s.TINJ_T = to_real(end_time);
  s.BBLS = to_real(end_time * wide(s.QINJ));
  if (s.TINJ_T > s.TINJ) s.CAN[1] = 0.0f;

  const bool prints = s.IPR + 1 == s.NPRINT;
  const std::int32_t I = prints ? sweep_outward<true>(s) : sweep_outward<false>(s);
  if (I > kCells) {
    throw layer_failure(s,
                        "the tracer has reached the outer edge of the model (cell 250) "
                        "during injection step " +
                            std::to_string(N) +
                            "; use a larger mixing length XLMIX or a shorter injection");
  }

  // Cell ISTART - 1 is the upstream neighbour the next sweep reads.
  copy_new_to_old(s, s.ISTART - 1, s.NFRONT);
  s.ISTART = s.INEXT;

  if (++s.IPR == s.NPRINT) {
    report.write(Record::kPhaseProgress, {s.BBLS, s.MBIN});
    s.IPR = 0;
  }
  s.MBIN = 0.0f;
}

std::int32_t slug_steps(const RunState& s) {
  // Once the inlet closes it stays closed, so the slug is the steps before
  // the first whose end time passes TINJ.
  std::int32_t N = 0;
  while (N < s.NINJ && !(to_real(injection_end_time(s, N + 1)) > s.TINJ)) ++N;
  return N;
}

void run_injection(RunState& s, Report& report, const LayerObserver& observer) {
  begin_injection(s, report);
  for (std::int32_t N = 1; N <= s.NINJ; ++N) {
    observer.at_step_boundary();
    injection_step(s, report, N);
  }
}

}  // namespace swctt
