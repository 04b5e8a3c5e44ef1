#pragma once

#include <string>

namespace swctt {

/// The shortest text that reads back as exactly `value` (std::to_chars).
std::string double_text(double value);

/// `value` with `digits` significant digits ("%.*g"), for people to read.
std::string rounded_text(double value, int digits);

/// An interval for people to read: "0.2461 .. 0.2545" (5 significant digits).
std::string interval_text(double low, double high);

}  // namespace swctt
