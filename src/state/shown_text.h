#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace swctt {

/// The length of the well-formed UTF-8 sequence at the start of `text`, or 0
/// when it does not start with one (a stray byte, a cut, overlong or
/// surrogate sequence, a value beyond U+10FFFF). `text` must not be empty.
std::size_t utf8_length(std::string_view text);

/// A file name as messages show it, in single quotes: a control character,
/// or a byte that is not part of a UTF-8 character, as \xNN ("bad\xFF.dat"),
/// so that any name can be shown and read back.
std::string shown_name(std::string_view name);

}  // namespace swctt
