#include "cli/number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace swctt {

std::string shortest_text(float value) {
  // The longest shortest form of a float is 15 characters ("-1.1754944e-38").
  std::array<char, 32> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), result.ptr);
}

double shortest_double(float value) {
  if (!std::isfinite(value)) return static_cast<double>(value);
  const std::string text = shortest_text(value);
  double result = 0;
  const auto parsed = std::from_chars(text.data(), text.data() + text.size(), result);
  // A float's shortest text is always a valid double; the fallback keeps the
  // exact value should the conversion ever refuse it.
  if (parsed.ec != std::errc()) return static_cast<double>(value);
  return result;
}

}  // namespace swctt
