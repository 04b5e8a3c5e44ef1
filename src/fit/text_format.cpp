/*
 * Turns numbers into text, either exactly for files or rounded for people.
 */
#include "fit/text_format.h"

#include <array>
#include <charconv>
#include <cstdio>

namespace swctt {

std::string double_text(double value) {
  std::array<char, 32> buffer{};
  // The shortest form of a double needs at most 24 characters, so 32 suffice; to_chars writes no
  // terminator, hence the length from result.ptr.
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), result.ptr);
}

std::string rounded_text(double value, int digits) {
  std::array<char, 40> buffer{};
  std::snprintf(buffer.data(), buffer.size(), "%.*g", digits, value);
  return buffer.data();
}

std::string interval_text(double low, double high) {
  return rounded_text(low, 5) + " .. " + rounded_text(high, 5);
}

}  // namespace swctt
