#pragma once

#include <optional>
#include <string>

namespace swctt {

/// The shortest decimal text that reads back to the same float
/// (std::to_chars): "0.7957311", "1e-05", "1500". Non-finite values give
/// "inf", "-inf" or "nan".
std::string shortest_text(float value);

/// The shortest text that reads back as exactly the double `value`.
std::string double_text(double value);

/// `value` with at most `digits` significant digits, as printf's "%.*g" in
/// the C locale writes it ("0.24611", "1.5e-05"), for people to read.
std::string significant_text(double value, int digits);

/// A share as a percentage at 3 significant digits: 0.0791 gives "7.91 %".
std::string percent_text(double share);

/// `value` rounded to `decimals` decimals in its shortest fixed form
/// ("12.5", "-3", "0"); a value that is not finite gives "0". For drawing
/// coordinates, where a hundredth of a pixel is plenty.
std::string fixed_text(double value, int decimals);

/// An interval for people to read: "0.2461 .. 0.2545" (5 significant digits).
std::string interval_text(double low, double high);

/// The double whose shortest text is that of `value`: 0.1f gives 0.1, not
/// 0.10000000149011612, so that a JSON number shows the float's own digits
/// and still reads back to the same float.
double shortest_double(float value);

}  // namespace swctt
