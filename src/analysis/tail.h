#pragma once

#include <optional>

#include "report/report.h"
#include "state/precision.h"
#include "state/run_state.h"

namespace swctt {

/// The exponential c(q) = C1 exp(-(q - Q) / XLAM) through a tracer's last
/// two steps, Q being the cumulative volume at the last one.
struct ExponentialTail {
  float C0 = 0;   ///< amount per bbl in the step before the last, as stored
  float C1 = 0;   ///< amount per bbl in the last step, as stored
  Wide xlam = 0;  ///< decay volume, unrounded
};

/// Fits the tail through a step (`amount0`, `volume0`, cumulative `qcum0`)
/// and the next (`amount1`, ...). None when the fit has no defined result:
/// a zero amount or volume at either step, equal concentrations, or a decay
/// volume that is not a finite real.
std::optional<ExponentialTail> fit_exponential_tail(float amount0, float volume0, float qcum0,
                                                    float amount1, float volume1, float qcum1);

/// Exponential tail continuation: R24 / R25 for a tracer not continued, then
/// R26, or R27 to R29 with the continued BETA. Returns true when R27 to R29
/// were written.
bool continue_tail(RunState& s, Report& report);

}  // namespace swctt
