/*
 * Cuts a text into a header and rows without copying the rows. split_delimited walks the lines
 * once, fixes the separator at the header and keeps later lines as views into the caller's text;
 * DelimitedText::row splits one with that same separator when asked. Lines are cut before quotes
 * are looked at, so a quoted cell cannot run over a line end.
 */
#include "fit/data/delimited_text.h"

#include <algorithm>
#include <array>

#include "state/error.h"

namespace swctt {

namespace {

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// The separator the header line holds most of outside quotes; a tab before
// a semicolon before a comma when they tie, the comma when there is none.
char detected_separator(std::string_view header) {
  // The order matters: max_element returns the first of equal counts, so "a;b,c" is split at the
  // semicolon.
  constexpr std::array<char, 3> kCandidates{'\t', ';', ','};
  std::array<int, 3> counts{};
  bool quoted = false;
  for (const char c : header) {
    // A doubled quote flips this twice and so leaves the state as it was.
    if (c == '"') quoted = !quoted;
    for (std::size_t i = 0; i < kCandidates.size(); ++i) {
      if (!quoted && c == kCandidates[i]) ++counts[i];
    }
  }
  const auto most = std::max_element(counts.begin(), counts.end());
  return *most == 0 ? ',' : kCandidates[static_cast<std::size_t>(most - counts.begin())];
}

}  // namespace

std::string quoted(std::string_view text) {
  // Built by appending: g++ 12 warns falsely (-Wrestrict) on "'" + std::string.
  std::string shown(1, '\'');
  shown.append(text).append(1, '\'');
  return shown;
}

// A line gives one cell more than it has separators outside quotes: "a,,b," gives four, the second
// and last empty, and an empty line gives one.
std::vector<std::string> split_cells(std::string_view line, char separator) {
  std::vector<std::string> cells;
  for (;;) {
    // A tab separates, so only blanks are trimmed then.
    const std::string_view blanks = separator == '\t' ? " " : " \t";
    const auto first = line.find_first_not_of(blanks);
    line.remove_prefix(first == std::string_view::npos ? line.size() : first);
    std::string cell;
    if (line.starts_with('"')) {
      std::size_t i = 1;
      for (; i < line.size(); ++i) {
        if (line[i] != '"') {
          cell += line[i];
        } else if (i + 1 < line.size() && line[i + 1] == '"') {
          cell += '"';
          ++i;
        } else {
          break;
        }
      }
      // An unclosed quote takes the rest of the line and leaves i at its size, so the cut is
      // limited to what is there.
      line.remove_prefix(std::min(i + 1, line.size()));
    }
    // Whatever stands between a closing quote and the separator joins the cell.
    const auto end = line.find(separator);
    cell += line.substr(0, end);
    // The trim comes after unquoting, so blanks just inside the quotes are lost too.
    cells.emplace_back(trim(cell));
    if (end == std::string_view::npos) return cells;
    line.remove_prefix(end + 1);
  }
}

DelimitedRow DelimitedText::row(std::size_t i) const {
  return {rows[i].line, split_cells(rows[i].text, separator)};
}

DelimitedText split_delimited(std::string_view text, const std::string& what,
                              std::optional<char> separator, int header_row, std::size_t most_rows,
                              const std::string& most_rows_reason) {
  DelimitedText table;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  bool header_seen = false;
  int number = 0;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Lines are counted before any are passed over, so the numbers in messages match the file.
    ++number;
    if (line.ends_with('\r')) line.remove_suffix(1);
    const std::string_view content = trim(line);
    if (header_row > 0 && number < header_row) continue;
    // The test uses the trimmed line, so an indented '#' also marks a comment, and a row of
    // nothing but tabs is blank.
    if (content.empty() || content.starts_with('#')) {
      if (number == header_row) {
        throw Error(what + " line " + std::to_string(number) +
                    ": the header row (--header-row) is blank or a comment");
      }
      continue;
    }
    if (!header_seen) {
      table.separator = separator.value_or(detected_separator(line));
      // With a comma as separator, a comma cannot also be the decimal sign.
      table.decimal_comma = table.separator != ',';
      table.header = {number, split_cells(line, table.separator)};
      header_seen = true;
    } else {
      // Testing before adding lets exactly `most_rows` rows through and stops at the next without
      // reading on.
      if (table.rows.size() == most_rows) {
        std::string message = what + " line " + std::to_string(number) + ": more than " +
                              std::to_string(most_rows) + " rows after the header";
        throw Error(message.append(most_rows_reason));
      }
      table.rows.push_back({number, line});
    }
  }
  table.lines = number;
  if (!header_seen) {
    if (header_row > number) {
      throw Error(what + ": no line " + std::to_string(header_row) +
                  " for the header (--header-row); the file has " + std::to_string(number));
    }
    throw Error(what + " line " + std::to_string(std::max(number, 1)) + ": no header row");
  }
  return table;
}

}  // namespace swctt
