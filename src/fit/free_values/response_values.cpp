/*
 * Gives the free values that act on the comparison with the measurements, not on the deck, their
 * names, starts, bounds and ranges, and writes a fitted value into a ResponseAdjustment. The
 * parser builds each background and scale name with response_name() and compares, so names read
 * and names printed keep one spelling. The tracer a value carries then picks its slot in the
 * adjustment's arrays.
 */
#include "fit/free_values/response_values.h"

#include <limits>

namespace swctt {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

constexpr ValueRange kBackgroundRange = at_least(0);
constexpr ValueRange kDilutionRange = between(0, false, 1, true);
constexpr ValueRange kScaleRange = above(0);

const char* tracer_letter(Tracer tracer) {
  return tracer == Tracer::kA ? "A" : tracer == Tracer::kB ? "B" : "C";
}

}  // namespace

bool is_response_kind(ParameterKind kind) {
  return kind == ParameterKind::kBackground || kind == ParameterKind::kDilution ||
         kind == ParameterKind::kScale;
}

std::string response_name(ParameterKind kind, Tracer tracer) {
  if (kind == ParameterKind::kDilution) return "DILUTION";
  return std::string(kind == ParameterKind::kBackground ? "BG_" : "SCALE_") + tracer_letter(tracer);
}

std::optional<FreeParameter> parse_response_name(const std::string& name) {
  FreeParameter p;
  p.name = name;
  if (name == "DILUTION") {
    p.kind = ParameterKind::kDilution;
    p.start = 1;
    p.lower = 0.01;
    p.upper = 1;
    return p;
  }
  for (const ParameterKind kind : {ParameterKind::kBackground, ParameterKind::kScale}) {
    for (const Tracer tracer : {Tracer::kA, Tracer::kB, Tracer::kC}) {
      // The match is exact: BG_B fails for tracer A, then matches for B, while bg_b gives nullopt.
      if (name != response_name(kind, tracer)) continue;
      p.kind = kind;
      p.tracer = tracer;
      p.start = kind == ParameterKind::kScale ? 1 : 0;
      // A scale of 0 is outside kScaleRange, so its bound stays above it; a background may be 0.
      p.lower = kind == ParameterKind::kScale ? 0.001 : 0;
      p.upper = kInfinity;
      return p;
    }
  }
  return std::nullopt;
}

const ValueRange& response_range(ParameterKind kind) {
  return kind == ParameterKind::kBackground ? kBackgroundRange
         : kind == ParameterKind::kDilution ? kDilutionRange
                                            : kScaleRange;
}

void set_response_value(const FreeParameter& p, double value, ResponseAdjustment& adjustment) {
  // Tracer values serve as indices here, so they must stay within the three-element arrays.
  const auto t = static_cast<std::size_t>(p.tracer);
  switch (p.kind) {
    case ParameterKind::kBackground:
      adjustment.background[t] = value;
      break;
    case ParameterKind::kScale:
      adjustment.scale[t] = value;
      break;
    case ParameterKind::kDilution:
      adjustment.dilution = value;
      break;
    default:
      break;
  }
}

}  // namespace swctt
