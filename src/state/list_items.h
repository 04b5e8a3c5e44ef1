#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace swctt {

/// The items of a comma-separated list as an option gives it, with the
/// blanks left out and empty items dropped: "SOR, RATEK,," gives {"SOR",
/// "RATEK"}.
std::vector<std::string> list_items(std::string_view list);

/// `text` with its ASCII letters in upper case, as the deck's values and the
/// fit's parameters are named.
std::string upper_case(std::string_view text);

}  // namespace swctt
