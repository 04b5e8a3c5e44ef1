#include "cells/production.h"

#include "cells/cell_update.h"
#include "cells/step_count.h"
#include "cells/tables.h"
#include "state/failure.h"
#include "state/precision.h"

namespace swctt {
namespace {

// FLUX, DTAU, TWOB, ALPHA and ADT for the production rate. Throws before
// TWOB divides by a zero DTAU.
void rescale_to_production(RunState& s) {
  const Wide flux = (wide(s.QPROD) * wide(kFt3PerBbl)) /
                    ((1.0L - wide(s.SOR)) * wide(s.H) * wide(s.POR) * wide(kTwoPi));
  s.FLUX = to_real(flux);
  s.DTAU = to_real(flux * wide(s.DT) / (wide(s.XLMIX) * wide(s.XLMIX)));  // unrounded FLUX
  if (s.QPROD == 0.0f) {
    throw layer_failure(s,
                        "the layer produces nothing (QPTOT x FPROD = 0), so its production "
                        "phase cannot be run");
  }
  if (s.DTAU == 0.0f) {
    throw layer_failure(s,
                        "the production time step DT x FLUX / XLMIX^2 is zero at the layer's "
                        "production rate; check DT, XLMIX and QPTOT x FPROD");
  }
  // The quotient is doubled before it is rounded; it divides by the stored DTAU.
  s.TWOB = to_real(((wide(s.BETA) + 1.0L) / wide(s.DTAU)) * 2.0L);
  const Wide alpha = wide(s.RATEK) * wide(s.XLMIX) * wide(s.XLMIX) / wide(s.FLUX);
  s.ALPHA = to_real(alpha);
  s.ADT = to_real(alpha * wide(s.DTAU));  // unrounded ALPHA
}

void begin_production(RunState& s, Report& report) {
  // Clear the new level over the front region as injection left it.
  for (std::int32_t J = 1; J <= s.NFRONT; ++J) {
    s.CAN[J] = 0.0f;
    s.CBN[J] = 0.0f;
  }
  s.DVOL = to_real(wide(s.QPROD) * wide(s.DT));
  rescale_to_production(s);
  rebuild_tables(s);
  s.IPR = 0;
  s.NFRONT = s.NFRONT + 1;
  s.EPSMB = kEpsMb;
  s.NPROD = phase_steps(s, s.TPROD, "production");
  if (s.NPROD > kSteps) {
    // The driver's storage check keeps TPROD / DT within the step tables.
    throw layer_failure(s,
                        "the production phase needs more steps than the step tables hold "
                        "(1000); TPROD / DT is too large");
  }
  s.MBIN = 0.0f;
  s.DV2 = to_real(wide(s.DVOL) / 2.0L * wide(kFt3PerBbl));  // from the stored DVOL
  s.CUMA = 0.0f;
  s.CUMB = 0.0f;
  report.write(Record::kProductionHeading, {});
  report.write(Record::kProductionColumns, {});
}

// Inward sweep from the boundary NFRONT toward the well, ending before cell
// 1 or at the first clean cell at or inside ISTART (not added to MBIN).
// Reads cell 251 (a zero spare) when the boundary is there; writes none
// beyond 250.
void sweep_inward(RunState& s) {
  for (std::int32_t IC = s.NFRONT - 1; IC > 1; --IC) {
    update_cell(s, IC, IC + 1);
    if (!floor_holds_tracer(s, IC)) {
      if (IC <= s.ISTART) {
        s.ISTART = IC;
        return;
      }
      s.INEXT = IC;
    }
    add_in_place(s, IC, s.CAN[IC], s.CBN[IC]);
  }
}

// Records production step N: produced amounts from cell 2, the balance, the
// copy to the old level, the step tables and the progress line.
void record_step(RunState& s, Report& report, std::int32_t N) {
  s.NLAST = N;
  s.NFRONT = s.INEXT + 1;
  s.CA2Q = to_real((wide(s.CAN[2]) + wide(s.CA[2])) * wide(s.DV2));
  s.CB2Q = to_real((wide(s.CBN[2]) + wide(s.CB[2])) * wide(s.DV2));
  s.CUMA = to_real(wide(s.CUMA) + wide(s.CA2Q));
  s.CUMB = to_real(wide(s.CUMB) + wide(s.CB2Q));
  s.MBTOT = to_real((wide(s.MBIN) + wide(s.CUMA)) + wide(s.CUMB));
  // Cells inside the innermost swept cell still hold the set-up's zero.
  copy_new_to_old(s, 1, s.NFRONT);
  s.CAQ[N] = to_real(wide(s.CAQ[N]) + wide(s.CA2Q));
  s.CBQ[N] = to_real(wide(s.CBQ[N]) + wide(s.CB2Q));
  if (++s.IPR == s.NPRINT) {
    report.write(Record::kProductionProgress, {s.TIME, s.BBLS, s.MBTOT, s.CA2Q, s.CB2Q});
    s.IPR = 0;
  }
}

}  // namespace

ProductionEnd run_production(RunState& s, Report& report, LayerObserver& observer) {
  begin_production(s, report);
  observer.on_production_start(s);
  for (std::int32_t N = 1; N <= s.NPROD; ++N) {
    observer.at_step_boundary();
    // BBLS starts from the unrounded N x DT.
    const Wide elapsed = static_cast<Wide>(N) * wide(s.DT);
    s.TIME = to_real(elapsed);
    s.BBLS = to_real(elapsed * wide(s.QPROD));
    sweep_inward(s);
    if (s.MBIN < s.EPSMB) {
      // The depleted step is not recorded.
      report.write(Record::kEndByDepletion, {});
      return ProductionEnd::kDepletion;
    }
    record_step(s, report, N);
    observer.on_production_step(s);
    s.MBIN = 0.0f;
  }
  report.write(Record::kEndByTime, {});
  return ProductionEnd::kTime;
}

}  // namespace swctt
