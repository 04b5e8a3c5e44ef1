#pragma once

#include <optional>
#include <string>

namespace swctt {

/// The shortest decimal text that reads back to the same float
/// (std::to_chars): "0.7957311", "1e-05", "1500". Non-finite values give
/// "inf", "-inf" or "nan".
std::string shortest_text(float value);

/// The double whose shortest text is that of `value`: 0.1f gives 0.1, not
/// 0.10000000149011612, so that a JSON number shows the float's own digits
/// and still reads back to the same float.
double shortest_double(float value);

}  // namespace swctt
