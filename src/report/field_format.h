#pragma once

#include <cstdint>

namespace swctt {

// Each function renders one report field into exactly `width` characters at
// `out` (no terminator, no heap): right-justified with blanks in front, or
// `width` asterisks when the value does not fit. A width below 1 writes
// nothing.

/// Iw: a count in decimal, with a minus sign when negative.
void format_count(std::int32_t value, int width, char* out);

/// Fw.d: a real in fixed-point form with `decimals` decimals and no zero
/// before the point, from at most 7 significant digits, rounded half-up.
void format_fixed(float value, int width, int decimals, char* out);

/// Gw.d: a real with `digits` significant digits, in fixed form followed by
/// four blanks when 0.1 <= |value| < 10^digits (judged before rounding) or
/// the value is zero, and otherwise in exponent form ".ddddddE+kk".
void format_general(float value, int width, int digits, char* out);

}  // namespace swctt
