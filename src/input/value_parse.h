#pragma once

#include <cstdint>
#include <string_view>

namespace swctt {

/// Outcome of reading the text of one deck value as a real or a count.
enum class ValueStatus {
  ok,            ///< the text has the form and the value was stored
  invalid,       ///< the text does not have the form of the type
  out_of_range,  ///< the form is right but the magnitude is too large
  bad_base,      ///< a count b#digits with b outside 2..36
  two_hashes,    ///< a count with more than one '#'
};

/// Reads a real: an optional sign, digits with at most one decimal point, and
/// an optional exponent (E, e, D or d with an optional sign and digits, or a
/// sign and digits straight after the mantissa, so "1.5+3" is 1500). The
/// decimal value is rounded once to the nearest float, ties to even; a value
/// that rounds beyond the largest finite float is out of range, one that
/// rounds below the smallest subnormal becomes a signed zero. `out` is
/// written only when the status is ok.
ValueStatus parse_real(std::string_view text, float& out);

/// Reads a count: an optional sign and decimal digits, or an optional sign and
/// b#digits with the base b from 2 to 36 (letters of either case are the
/// digits above 9; "#digits" is base 16). A magnitude of 2^31 or more is out
/// of range, so -2147483648 is refused as well. `out` is written only when
/// the status is ok.
ValueStatus parse_count(std::string_view text, std::int32_t& out);

/// A deck value split at its repeat count, "r*v" or "r*".
struct RepeatSplit {
  /// What the text is, as far as repeat counts go.
  enum class Kind {
    single,       ///< no repeat count: `value` is the whole text
    repeat,       ///< r*v or r* (then `value` is empty: r null values)
    zero,         ///< a repeat count of 0
    two_repeats,  ///< more than one repeat count in the value
  };
  Kind kind;               ///< see Kind
  std::uint64_t count;     ///< r, capped at kRepeatCap; 1 for a single value
  std::string_view value;  ///< the text after "r*", or the whole text
};

/// The largest repeat count kept; a record never holds more values, so a
/// larger r acts exactly like this one.
inline constexpr std::uint64_t kRepeatCap = 1'000'000;

/// Splits "r*v" or "r*" (r decimal digits, no sign) from a plain value. A
/// text whose part before its first '*' is not all digits is a single value
/// (and will fail as a real or a count).
RepeatSplit split_repeat(std::string_view text);

}  // namespace swctt
