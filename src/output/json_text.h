#pragma once

#include <string>

namespace swctt {

/// A JSON document as the result files hold it: indented by two, ended by a
/// line feed. A string that is not UTF-8 (a file name in another encoding)
/// is written with U+FFFD in place of each byte that is not, where the
/// library would throw.
template <class Json>
std::string json_text(const Json& document) {
  return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace swctt
