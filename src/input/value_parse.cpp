#include "input/value_parse.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <system_error>

namespace swctt {
namespace {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_sign(char c) { return c == '+' || c == '-'; }

/// Value of `c` as a digit of base 36 (0-9, then A-Z or a-z), or 36 for any
/// other character.
constexpr unsigned digit_value(char c) {
  if (is_digit(c)) return static_cast<unsigned>(c - '0');
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned>(c - 'A') + 10;
  if (c >= 'a' && c <= 'z') return static_cast<unsigned>(c - 'a') + 10;
  return 36;
}

constexpr bool all_digits(std::string_view s) {
  for (char c : s)
    if (!is_digit(c)) return false;
  return true;
}

/// Decimal digits as a number, held at `cap` once it reaches it.
constexpr std::uint64_t capped_decimal(std::string_view digits, std::uint64_t cap) {
  std::uint64_t v = 0;
  for (char c : digits) {
    v = v * 10 + static_cast<unsigned>(c - '0');
    if (v >= cap) return cap;
  }
  return v;
}

// Longest text handed to from_chars: a deck value is under 260 characters,
// and the rewrite adds at most an 'e'.
constexpr std::size_t kRealBuffer = 264;

/// Decimal order of magnitude of mantissa × 10^exponent (the power of ten of
/// its leading non-zero digit). Only its sign is used, to tell an overflow
/// from an underflow, so the exponent may be capped.
long decimal_order(std::string_view mantissa, long exponent) {
  const std::size_t point = mantissa.find('.');
  const std::size_t int_end = point == std::string_view::npos ? mantissa.size() : point;
  for (std::size_t i = 0; i < mantissa.size(); ++i) {
    const char c = mantissa[i];
    if (c == '.' || c == '0') continue;
    return exponent +
           (i < int_end ? static_cast<long>(int_end - i - 1) : -static_cast<long>(i - int_end));
  }
  return 0;
}

}  // namespace

ValueStatus parse_real(std::string_view text, float& out) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && is_sign(text[0])) ++i;

  // Mantissa: digits with at most one point, at least one digit.
  const std::size_t mantissa_begin = i;
  bool point = false;
  bool digit = false;
  for (; i < text.size(); ++i) {
    if (is_digit(text[i])) {
      digit = true;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!digit) return ValueStatus::invalid;
  const std::string_view mantissa = text.substr(mantissa_begin, i - mantissa_begin);

  // Exponent: a letter E/D with an optional sign, or a bare sign; then digits.
  std::string_view exponent_sign;
  std::string_view exponent_digits;
  if (i < text.size()) {
    const char c = text[i];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      ++i;
    } else if (!is_sign(c)) {
      return ValueStatus::invalid;
    }
    if (i < text.size() && is_sign(text[i])) exponent_sign = text.substr(i++, 1);
    exponent_digits = text.substr(i);
    if (exponent_digits.empty() || !all_digits(exponent_digits)) return ValueStatus::invalid;
  }

  // Rewrite as [-]mantissa[e[sign]digits], the form from_chars reads, so that
  // the decimal value is rounded once, straight to float.
  std::array<char, kRealBuffer> buffer{};
  const std::size_t length =
      (negative ? 1 : 0) + mantissa.size() +
      (exponent_digits.empty() ? 0 : 1 + exponent_sign.size() + exponent_digits.size());
  if (length > buffer.size()) return ValueStatus::invalid;
  char* p = buffer.data();
  if (negative) *p++ = '-';
  for (char c : mantissa) *p++ = c;
  if (!exponent_digits.empty()) {
    *p++ = 'e';
    for (char c : exponent_sign) *p++ = c;
    for (char c : exponent_digits) *p++ = c;
  }

  float value = 0.0f;
  const auto result = std::from_chars(buffer.data(), p, value, std::chars_format::general);
  if (result.ptr != p) return ValueStatus::invalid;
  if (result.ec == std::errc::result_out_of_range) {
    // Too large or too small for a float: large is a failure, small is the
    // silent underflow to zero.
    const long cap = 1'000'000;
    long exponent = static_cast<long>(capped_decimal(exponent_digits, cap));
    if (exponent_sign == "-") exponent = -exponent;
    if (decimal_order(mantissa, exponent) >= 0) return ValueStatus::out_of_range;
    value = negative ? -0.0f : 0.0f;
  } else if (result.ec != std::errc{}) {
    return ValueStatus::invalid;
  }
  out = value;
  return ValueStatus::ok;
}

ValueStatus parse_count(std::string_view text, std::int32_t& out) {
  constexpr std::uint64_t kLimit = std::uint64_t{1} << 31;  // magnitude refused from here
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && is_sign(text[0])) ++i;
  std::string_view rest = text.substr(i);

  unsigned base = 10;
  const std::size_t hash = rest.find('#');
  if (hash != std::string_view::npos) {
    if (rest.find('#', hash + 1) != std::string_view::npos) return ValueStatus::two_hashes;
    const std::string_view base_digits = rest.substr(0, hash);
    if (!all_digits(base_digits)) return ValueStatus::invalid;
    base = base_digits.empty() ? 16u : static_cast<unsigned>(capped_decimal(base_digits, 100));
    if (base < 2 || base > 36) return ValueStatus::bad_base;
    rest = rest.substr(hash + 1);
  }
  if (rest.empty()) return ValueStatus::invalid;

  std::uint64_t magnitude = 0;
  bool too_large = false;
  for (char c : rest) {
    const unsigned d = digit_value(c);
    if (d >= base) return ValueStatus::invalid;
    if (!too_large) {
      magnitude = magnitude * base + d;
      too_large = magnitude >= kLimit;
    }
  }
  if (too_large) return ValueStatus::out_of_range;
  const auto m = static_cast<std::int32_t>(magnitude);
  out = negative ? -m : m;
  return ValueStatus::ok;
}

RepeatSplit split_repeat(std::string_view text) {
  const std::size_t star = text.find('*');
  if (star == std::string_view::npos) return {RepeatSplit::Kind::single, 1, text};
  const std::string_view count = text.substr(0, star);
  if (count.empty() || !all_digits(count)) return {RepeatSplit::Kind::single, 1, text};
  const std::string_view value = text.substr(star + 1);
  if (value.find('*') != std::string_view::npos) return {RepeatSplit::Kind::two_repeats, 0, value};
  const std::uint64_t r = capped_decimal(count, kRepeatCap);
  if (r == 0) return {RepeatSplit::Kind::zero, 0, value};
  return {RepeatSplit::Kind::repeat, r, value};
}

}  // namespace swctt
