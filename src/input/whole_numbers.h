#pragma once

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace swctt {

/// The number that the whole of `text` spells, as std::from_chars reads it
/// (the C locale's form, whatever the user's locale: no leading "+", "inf"
/// and "nan" taken); none for an empty text, trailing characters, a value out
/// of range, or NaN. Infinities pass: callers that want a finite value say so.
inline std::optional<double> parse_number(std::string_view text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end || std::isnan(value)) return std::nullopt;
  return value;
}

/// As parse_number, for a finite value only.
inline std::optional<double> parse_finite(std::string_view text) {
  const std::optional<double> value = parse_number(text);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

/// The whole number that the whole of `text` spells in decimal digits (a
/// sign only where `Count` has one); none otherwise, or when it does not fit.
template <class Count>
std::optional<Count> parse_count(std::string_view text) {
  static_assert(std::is_integral_v<Count>);
  Count value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

}  // namespace swctt
