#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace swctt {

/// One line of a delimited table, split into its cells.
struct DelimitedRow {
  int line = 0;  ///< of the file, from 1
  std::vector<std::string> cells;
};

/// A line of a delimited table as it stands in the text, not yet split.
struct DelimitedLine {
  int line = 0;           ///< of the file, from 1
  std::string_view text;  ///< in the text the table was split from
};

/// A table as a spreadsheet or a laboratory program exports it: its header
/// split into cells and its rows as lines of the text, which must outlive
/// it, split one at a time (a row costs its line's place, 24 bytes).
struct DelimitedText {
  char separator = ',';
  bool decimal_comma = false;  ///< a comma in a number is its decimal point (not with ',')
  DelimitedRow header;
  std::vector<DelimitedLine> rows;
  int lines = 0;  ///< of the file

  /// Row `i` split into its cells.
  DelimitedRow row(std::size_t i) const;
};

/// Splits `text`: a UTF-8 byte-order mark and CR LF line ends are taken as
/// they come; blank lines and lines whose first character is '#' are passed
/// over; the header is line `header_row` (from 1), or with 0 the first line
/// left, and the lines before it are passed over (a spreadsheet's title).
/// The separator is `separator`, or else the one of comma, semicolon and tab
/// that the header line holds most of outside quotes (a comma when it holds
/// none). A cell in double quotes may hold the separator, and a doubled
/// quote stands for one. Throws swctt::Error naming `what` when there is no
/// header line, or as soon as more than `most_rows` rows follow it, naming
/// the line and the figure, with `most_rows_reason` after it.
DelimitedText split_delimited(std::string_view text, const std::string& what,
                              std::optional<char> separator = std::nullopt, int header_row = 0,
                              std::size_t most_rows = SIZE_MAX,
                              const std::string& most_rows_reason = "");

/// A cell or header as messages show it, in single quotes.
std::string quoted(std::string_view text);

/// The cells of one line, blanks around each left out.
std::vector<std::string> split_cells(std::string_view line, char separator);

}  // namespace swctt
