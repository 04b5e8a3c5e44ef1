#pragma once

#include <array>
#include <optional>
#include <string>

#include "fit/free_values/free_parameters.h"
#include "state/deck_quantities.h"

namespace swctt {

/// The free values that enter the misfit only, the simulator unchanged: per
/// measured tracer a background and a scale, and one dilution. The model of
/// tracer t at a volume is SCALE_t x DILUTION x (its run's curve) + BG_t.
struct ResponseAdjustment {
  /// The share of the tracer that comes back (0, 1]: tracer lost to zones
  /// that do not produce it back, or diluted by zones that took none.
  double dilution = 1;
  std::array<double, 3> scale{1, 1, 1};       ///< SCALE_A, SCALE_B, SCALE_C: another unit
  std::array<double, 3> background{0, 0, 0};  ///< BG_A, BG_B, BG_C: in the water already

  /// The measured-side model of `tracer` whose run gives `model`.
  double of(Tracer tracer, double model) const {
    const auto t = static_cast<std::size_t>(tracer);
    return scale[t] * dilution * model + background[t];
  }
};

/// Whether a kind of free value is one of these, not a deck value.
bool is_response_kind(ParameterKind kind);

/// BG_A, BG_B, BG_C, DILUTION, SCALE_A, SCALE_B, SCALE_C as a free value
/// with its start (0, 1, 1) and default bounds: DILUTION 0.01 .. 1, a scale
/// 0.001 and up, a background 0 and up (bound_backgrounds closes it at the
/// tracer's peak); none for any other name.
std::optional<FreeParameter> parse_response_name(const std::string& name);

/// The values a kind of these can take: a background >= 0, DILUTION in
/// (0, 1], a scale > 0.
const ValueRange& response_range(ParameterKind kind);

/// Writes `value` into `adjustment` where `p` goes.
void set_response_value(const FreeParameter& p, double value, ResponseAdjustment& adjustment);

/// "BG_B", "SCALE_C": the name of a tracer's value of this kind.
std::string response_name(ParameterKind kind, Tracer tracer);

}  // namespace swctt
