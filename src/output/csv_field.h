#pragma once

#include <string>
#include <string_view>

namespace swctt {

/// A text as one CSV field: in double quotes, with inner quotes doubled,
/// when it holds a comma, a quote or a line end; else as it is.
std::string csv_field(std::string_view text);

}  // namespace swctt
