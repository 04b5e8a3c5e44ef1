/*
 * Turns numbers into text with std::to_chars, which ignores the locale, so the decimal sign is a
 * point everywhere. percent_text and interval_text build on significant_text, and shortest_double
 * reads the output of shortest_text back as a double.
 */
#include "output/number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace swctt {

std::string shortest_text(float value) {
  // The longest shortest form of a float is 15 characters ("-1.1754944e-38").
  std::array<char, 32> buffer{};
  // The float overload matters: the same value widened to double would need more digits to read
  // back exactly.
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), result.ptr);
}

std::string double_text(double value) {
  // The longest shortest form of a double has 24 characters ("-1.7976931348623157e+308").
  std::array<char, 32> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), result.ptr);
}

std::string significant_text(double value, int digits) {
  std::array<char, 64> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::general, digits);
  return std::string(buffer.data(), result.ptr);
}

std::string fixed_text(double value, int decimals) {
  if (!std::isfinite(value)) return "0";
  const double scale = std::pow(10.0, decimals);
  // Rounding first lets the shortest form below drop trailing zeros: 12.499 at 2 decimals becomes
  // 1250 / 100 and prints as "12.5".
  value = std::round(value * scale) / scale;
  if (value == 0) return "0";  // no "-0"
  std::array<char, 64> buffer{};
  const auto result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  return std::string(buffer.data(), result.ptr);
}

std::string percent_text(double share) { return significant_text(100 * share, 3) + " %"; }

std::string interval_text(double low, double high) {
  return significant_text(low, 5) + " .. " + significant_text(high, 5);
}

double shortest_double(float value) {
  // Infinities and NaN have no decimal digits to carry over, so they are widened directly.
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
