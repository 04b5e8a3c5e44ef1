#include "report/field_format.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "report/decimal_form.h"

namespace swctt {
namespace {

/// Blanks in front of a result of `length` characters, or asterisks when it
/// is longer than the field. Returns where the result starts, or nullptr
/// when the field was filled with asterisks.
char* justify(int length, int width, char* out) {
  if (length > width) {
    std::memset(out, '*', static_cast<std::size_t>(width));
    return nullptr;
  }
  std::memset(out, ' ', static_cast<std::size_t>(width - length));
  return out + (width - length);
}

void place_text(std::string_view text, int width, char* out) {
  if (char* p = justify(static_cast<int>(text.size()), width, out)) {
    std::memcpy(p, text.data(), text.size());
  }
}

/// Infinity and NaN, only reachable from an overflowing deck, are shown the
/// way users know them from Fortran output: the long name where it fits.
void format_non_finite(float value, int width, char* out) {
  if (std::isnan(value)) {
    place_text("NaN", width, out);
  } else if (value < 0) {
    place_text(width >= 9 ? "-Infinity" : "-Inf", width, out);
  } else {
    place_text(width >= 8 ? "Infinity" : "Inf", width, out);
  }
}

/// Fixed-point text of rounded digits with `decimals` decimals: the digits
/// before the point (significant positions 1..exponent), the point, then the
/// decimals (positions exponent+1 ...). A field that would show no digit at
/// all shows "0" before the point.
void format_fixed_digits(const RoundedDigits& rounded, int decimals, int trailing_blanks, int width,
                         char* out) {
  const int before = std::max(rounded.exponent, 0);
  const bool lone_zero = before == 0 && decimals == 0;
  const int length =
      (rounded.negative ? 1 : 0) + before + (lone_zero ? 1 : 0) + 1 + decimals + trailing_blanks;
  char* p = justify(length, width, out);
  if (p == nullptr) return;
  if (rounded.negative) *p++ = '-';
  for (int position = 1; position <= before; ++position) *p++ = rounded.at(position);
  if (lone_zero) *p++ = '0';
  *p++ = '.';
  for (int place = 1; place <= decimals; ++place) *p++ = rounded.at(rounded.exponent + place);
  std::memset(p, ' ', static_cast<std::size_t>(trailing_blanks));
}

/// Exponent form ".ddddddE+kk" with `digits` significant digits.
void format_exponent(const RoundedDigits& rounded, int digits, int width, char* out) {
  const int magnitude = std::abs(rounded.exponent);
  const int exponent_digits = magnitude >= 100 ? 3 : 2;  // a float needs two
  const int length = (rounded.negative ? 1 : 0) + 1 + digits + 2 + exponent_digits;
  char* p = justify(length, width, out);
  if (p == nullptr) return;
  if (rounded.negative) *p++ = '-';
  *p++ = '.';
  for (int position = 1; position <= digits; ++position) *p++ = rounded.at(position);
  *p++ = 'E';
  *p++ = rounded.exponent < 0 ? '-' : '+';
  for (int i = exponent_digits - 1, rest = magnitude; i >= 0; --i, rest /= 10) {
    p[i] = static_cast<char>('0' + rest % 10);
  }
}

}  // namespace

void format_count(std::int32_t value, int width, char* out) {
  if (width < 1) return;
  char text[12];  // "-2147483648"
  char* end = text + sizeof text;
  char* p = end;
  // Work on the magnitude as unsigned so that the most negative count is safe.
  std::uint32_t magnitude =
      value < 0 ? 0U - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--p = '-';
  place_text(std::string_view(p, static_cast<std::size_t>(end - p)), width, out);
}

void format_fixed(float value, int width, int decimals, char* out) {
  if (width < 1) return;
  if (!std::isfinite(value)) return format_non_finite(value, width, out);
  decimals = std::max(decimals, 0);
  const DecimalForm form = decimal_form(value);
  // The digits before the point plus the decimals; below zero the value is
  // under a tenth of the last decimal place and rounds to zero.
  const RoundedDigits rounded = round_half_up(form, form.exponent + decimals);
  format_fixed_digits(rounded, decimals, 0, width, out);
}

void format_general(float value, int width, int digits, char* out) {
  if (width < 1) return;
  if (!std::isfinite(value)) return format_non_finite(value, width, out);
  digits = std::max(digits, 0);
  const DecimalForm form = decimal_form(value);
  const RoundedDigits rounded = round_half_up(form, digits);
  const bool zero = value == 0.0F;
  if (zero || (form.exponent >= 0 && form.exponent <= digits)) {
    // Fixed form keeps `digits` significant digits: a carry into a new
    // leading digit takes a decimal away (none left: the digit just stands
    // before the point).
    const int decimals = zero ? digits : std::max(digits - rounded.exponent, 0);
    format_fixed_digits(rounded, decimals, 4, width, out);
  } else {
    format_exponent(rounded, digits, width, out);
  }
}

}  // namespace swctt
