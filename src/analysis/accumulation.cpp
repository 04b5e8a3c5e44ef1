#include "analysis/accumulation.h"

#include "state/precision.h"

namespace swctt {

void accumulate_layer(RunState& s) {
  // The layer produces DVOL in every step of the production time, also after
  // its tracer ran out.
  for (std::int32_t K = 1; K <= s.NPROD; ++K) {
    s.QSTEP[K] = to_real(wide(s.QSTEP[K]) + wide(s.DVOL));
  }
  // A layer numbered 1 starts the span afresh; any other layer widens it.
  // NLAST is that of the last layer that recorded a step, possibly of an
  // earlier data set.
  if (s.LAYER == 1 || s.NLAST > s.NMAX) s.NMAX = s.NLAST;
}

}  // namespace swctt
