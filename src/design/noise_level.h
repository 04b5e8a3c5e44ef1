#pragma once

#include <string>

namespace swctt {

/// The measurement noise a design assumes: normal, of one standard
/// deviation per tracer, either a percentage of the tracer's peak
/// concentration or an absolute level in concentration units.
struct NoiseLevel {
  bool percent = true;  ///< a percentage of each tracer's peak; else absolute
  double value = 2;     ///< the percentage, or the standard deviation

  /// The standard deviation for a tracer whose modelled response peaks at `peak`.
  double sd(double peak) const { return percent ? value / 100 * peak : value; }

  /// "2 % of each tracer's peak", "0.5 (absolute)".
  std::string text() const;
};

/// Reads `--noise`: "2" or "2%" (a percentage of each tracer's peak) or
/// "0.5abs" (an absolute standard deviation, the same for both tracers).
/// Throws swctt::Error (status 2) for anything else, or a level that is not
/// positive and finite.
NoiseLevel parse_noise(const std::string& text);

}  // namespace swctt
