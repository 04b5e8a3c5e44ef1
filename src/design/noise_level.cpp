/*
 * Converts a noise level between its option text and a NoiseLevel, whose percent flag decides how
 * the value is read.
 */
#include "design/noise_level.h"

#include <cmath>

#include "input/whole_numbers.h"
#include "output/number_text.h"
#include "state/error.h"

namespace swctt {

std::string NoiseLevel::text() const {
  return percent ? significant_text(value, 6) + " % of each tracer's peak"
                 : significant_text(value, 6) + " (absolute, in concentration units)";
}

NoiseLevel parse_noise(const std::string& text) {
  NoiseLevel noise;
  std::string number = text;
  // A bare number keeps the percent default, so 2 and 2% agree; 0.5abs loses its last three
  // characters and clears the flag.
  if (number.ends_with("%")) {
    number.pop_back();
  } else if (number.ends_with("abs")) {
    number.resize(number.size() - 3);
    noise.percent = false;
  }
  noise.value = parse_finite(number).value_or(0);
  if (!(noise.value > 0)) {
    throw Error("--noise: '" + text +
                    "' is not a noise level: a positive percentage of each tracer's peak (2, 2%) "
                    "or an absolute standard deviation (0.5abs)",
                2);
  }
  return noise;
}

}  // namespace swctt
