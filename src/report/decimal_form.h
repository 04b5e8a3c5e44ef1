#pragma once

#include <cstdint>

namespace swctt {

/// Most significant digits that any report field takes from a real.
inline constexpr int kMaxPrintedDigits = 7;

/// A real written as 0.d1d2d3... x 10^exponent with d1 not 0: the first 16
/// significant digits of its exact value, rounded to nearest, trailing zeros
/// dropped. Zero (of either sign) is the digit string "0" with exponent 0 and
/// no sign. Only finite values have a decimal form.
struct DecimalForm {
  bool negative = false;  ///< minus sign (never for zero)
  int exponent = 0;       ///< k of 0.d1d2... x 10^k
  int size = 0;           ///< number of digits kept, 1..16
  char digits[16] = {};   ///< '0'..'9', d1 first
};

/// The decimal form of a finite real (exact conversion, no heap).
DecimalForm decimal_form(float value);

/// The digits that a field shows: a decimal form rounded half-up to at most
/// kMaxPrintedDigits digits. Significant positions past `size` print as 0.
/// A result whose digits are all zero has size 0, exponent 0 and no sign.
struct RoundedDigits {
  bool negative = false;                ///< minus sign (never for an all-zero result)
  int exponent = 0;                     ///< k after rounding
  int size = 0;                         ///< digits kept, trailing zeros dropped
  char digits[kMaxPrintedDigits] = {};  ///< '0'..'9', the first significant first

  /// The digit at significant position `position` (1 is the first): '0'
  /// outside 1..size.
  char at(int position) const {
    return position >= 1 && position <= size ? digits[position - 1] : '0';
  }
};

/// Rounds a decimal form half-up to `wanted` significant digits, of which at
/// most kMaxPrintedDigits are taken from the value. `wanted` may be 0 (only a
/// carry can leave a digit) or negative (the result is zero). A carry out of
/// the first digit gives "1" with the exponent one higher.
RoundedDigits round_half_up(const DecimalForm& form, int wanted);

}  // namespace swctt
