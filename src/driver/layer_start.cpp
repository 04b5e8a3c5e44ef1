/*
 * Resets the layer's cells and counters, then works out its scaled quantities in the wide type,
 * rounding each one as it is stored. The formulas run in this order because later ones read
 * earlier results: FLUX feeds DTAU, ALPHA and RINV, and DTAU feeds TWOB. A divisor that comes out
 * as 0 ends in a layer failure that names the cause, before the division is made.
 */
#include "driver/layer_start.h"

#include <cmath>

#include "state/failure.h"
#include "state/precision.h"

namespace swctt {

void start_layer(RunState& s) {
  for (int i = 1; i <= kCells; ++i) {
    s.CA[i] = 0;
    s.CB[i] = 0;
    s.CBN[i] = 0;
    s.CAN[i] = 0;
  }
  s.EPS = kEps;
  s.IPR = 0;
  s.ISTART = 2;
  s.INEXT = 2;
  s.CA2Q = 0;
  s.CB2Q = 0;

  // s and b stay unrounded for the formulas that follow them.
  const Wide sw = 1.0L - wide(s.SOR);
  s.VCELL = to_real(sw * wide(s.XLMIX) * wide(s.POR) * wide(s.H) * wide(s.XLMIX) * wide(kTwoPi));
  s.MBIN = 0;
  s.TIME = 0;
  s.NFRONT = 0;
  // Has to follow the clearing loop, which also zeroes cell 1.
  s.CAN[1] = s.CINJ;
  s.QINJ = to_real(wide(s.QITOT) * wide(s.FFLOW));
  s.QPROD = to_real(wide(s.QPTOT) * wide(s.FPROD));

  const Wide water = sw * wide(s.H) * wide(s.POR) * wide(kTwoPi);
  if (water == 0) {
    throw layer_failure(s, "the layer holds no water to flow through ((1 - SOR) x H x POR = 0)");
  }
  s.FLUX = to_real((wide(s.QINJ) * wide(kFt3PerBbl)) / water);

  const Wide cell_area = wide(s.XLMIX) * wide(s.XLMIX);
  if (cell_area == 0) throw layer_failure(s, "the mixing length XLMIX is 0");
  s.DTAU = to_real((wide(s.DT) * wide(s.FLUX)) / cell_area);

  if (s.FLUX == 0) throw layer_failure(s, "the layer takes no injection (QITOT x FFLOW = 0)");
  s.ALPHA = to_real((wide(s.RATEK) * wide(s.XLMIX) * wide(s.XLMIX)) / wide(s.FLUX));

  // 1 - SOR is not 0 here: an SOR of 1 makes water 0, which has already thrown.
  const Wide b = (wide(s.PARTK) * wide(s.SOR)) / (1.0L - wide(s.SOR));
  s.BETA = to_real(b);

  if (b + 1.0L == 0) {
    throw layer_failure(s, "1 + BETA is 0 (PARTK x SOR / (1 - SOR) = -1)");
  }
  const Wide reach = (wide(s.FLUX) * wide(s.TFLOW) * 2.0L) / (b + 1.0L);
  if (reach < 0) {
    throw layer_failure(s,
                        "the radius of investigation has no real value "
                        "(FLUX x TFLOW x 2 / (1 + BETA) is negative)");
  }
  s.RINV = to_real(std::sqrt(reach));

  if (s.DTAU == 0) throw layer_failure(s, "the scaled time step DTAU is 0");
  s.TWOB = to_real(((b + 1.0L) / wide(s.DTAU)) * 2.0L);
}

}  // namespace swctt
