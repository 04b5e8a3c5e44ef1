#pragma once

#include <charconv>
#include <string>
#include <vector>

namespace swctt::test {

/// The rows of a CSV text (line feed ends a row), each split at its commas.
inline std::vector<std::vector<std::string>> csv_rows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::vector<std::string> fields;
    std::size_t from = start;
    for (;;) {
      const std::size_t comma = text.find(',', from);
      if (comma == std::string::npos || comma > end) {
        fields.push_back(text.substr(from, end - from));
        break;
      }
      fields.push_back(text.substr(from, comma - from));
      from = comma + 1;
    }
    rows.push_back(fields);
    start = end + 1;
  }
  return rows;
}

/// A CSV number read back as a float; `exact` is set to whether the text is
/// the float's shortest form (what std::to_chars writes for it).
inline float csv_float(const std::string& field, bool& exact) {
  float value = 0;
  const auto parsed = std::from_chars(field.data(), field.data() + field.size(), value);
  char buffer[32];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
  exact = parsed.ec == std::errc() && parsed.ptr == field.data() + field.size() &&
          std::string(buffer, written.ptr) == field;
  return value;
}

}  // namespace swctt::test
