#pragma once

#include <charconv>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace swctt::test {

/// The lines of a report text, each without its CR LF; a trailing piece that
/// is not ended by CR LF is kept as a last line, marked "<no CR LF>", so that
/// a test sees it.
inline std::vector<std::string> report_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(std::string(text.substr(start)) + "<no CR LF>");
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

/// The number a report field shows in columns first..last of `line` (from
/// 1, both ends included), blanks around it passed over; NaN for a field
/// that holds no number (asterisks, say).
inline double field_value(std::string_view line, std::size_t first, std::size_t last) {
  std::string_view field = line.substr(first - 1, last - first + 1);
  while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
  while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (field.empty() || error != std::errc() || end != field.data() + field.size()) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  return value;
}

/// How many times `needle` occurs in `text`.
inline int occurrences(std::string_view text, std::string_view needle) {
  int count = 0;
  for (std::size_t at = text.find(needle); at != std::string_view::npos;
       at = text.find(needle, at + needle.size())) {
    ++count;
  }
  return count;
}

/// The cumulative lines (R20) of a report text: its lines of 102 columns, a
/// length no other record of the cumulative results or the tail has.
inline std::vector<std::string> cumulative_lines(std::string_view text) {
  std::vector<std::string> found;
  for (const std::string& line : report_lines(text)) {
    if (line.size() == 102) {
      found.push_back(line);
    }
  }
  return found;
}

/// A report line built by placing texts at columns (from 1), blank-filled
/// between them: an expected line written down from its column numbers.
class ExpectedLine {
 public:
  /// Places `text` from column `column` on, over whatever stood there.
  ExpectedLine& at(std::size_t column, std::string_view text) {
    const std::size_t from = column - 1;
    if (line_.size() < from + text.size()) {
      line_.resize(from + text.size(), ' ');
    }
    line_.replace(from, text.size(), text);
    return *this;
  }
  const std::string& str() const { return line_; }

 private:
  std::string line_;
};

}  // namespace swctt::test
