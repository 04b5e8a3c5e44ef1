#include "cells/tables.h"

#include "state/precision.h"

namespace swctt {
namespace {

// The cell rule for cell I. `ri_exact` is the radius factor as it enters the
// sum TMP1 = RI(I) + ALPHA: the unrounded quotient during the build, the
// stored RI(I) during the rebuild. The numerators use the stored RI(I) and
// TMP1; the common denominator TWOB + TMP1 is formed from the unrounded sum.
void apply_cell_rule(RunState& s, std::int32_t i, Wide ri_exact) {
  const Wide tmp1_exact = ri_exact + wide(s.ALPHA);
  const float TMP1 = to_real(tmp1_exact);
  const Wide denominator = wide(s.TWOB) + tmp1_exact;
  s.QA[i] = to_real((wide(s.TWOB) - wide(TMP1)) / denominator);
  s.PA[i] = to_real(wide(s.RI[i]) / denominator);
  const float TMP3 = to_real(wide(s.RI[i]) * wide(s.DTAU));
  const float TMP2 = to_real(wide(TMP3) + 2.0L);
  s.TB[i] = to_real((2.0L - wide(TMP3)) / wide(TMP2));
  s.RB[i] = to_real(wide(TMP3) / wide(TMP2));
  s.SB[i] = to_real(wide(s.ADT) / wide(TMP2));
}

}  // namespace

void build_tables(RunState& s) {
  s.ADT = to_real(wide(s.ALPHA) * wide(s.DTAU));
  s.RWL = to_real(wide(s.RW) / wide(s.XLMIX));
  for (std::int32_t i = 1; i <= kCells; ++i) {
    // The quotient enters TMP1 before it is stored as RI(I).
    const Wide ri_exact = 1.0L / ((static_cast<Wide>(i) + wide(s.RWL)) - 0.5L);
    s.RI[i] = to_real(ri_exact);
    apply_cell_rule(s, i, ri_exact);
  }
}

void rebuild_tables(RunState& s) {
  for (std::int32_t i = 1; i <= kCells; ++i) {
    apply_cell_rule(s, i, wide(s.RI[i]));
  }
}

}  // namespace swctt
