/*
 * Looks first for a character that needs quoting, then copies the text and doubles quotes on the
 * way: a"b becomes "a""b".
 */
#include "output/csv_field.h"

namespace swctt {

std::string csv_field(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  return quoted + "\"";
}

}  // namespace swctt
