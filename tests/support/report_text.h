#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace swctt::test {

/// The lines of a report text, each without its CR LF; a trailing piece that
/// is not ended by CR LF is kept as a last line so that a test sees it.
inline std::vector<std::string> report_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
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
