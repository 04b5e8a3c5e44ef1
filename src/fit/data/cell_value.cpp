/*
 * Sorts the text of a data cell into a number, a missing value, a value below detection or none of
 * these. read_cell tries parse_number first and compares words only when that fails; a "<" sends
 * the remainder through parse_number again for the limit.
 */
#include "fit/data/cell_value.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

namespace swctt {

namespace {

std::string lower(std::string_view text) {
  std::string word;
  for (const char c : text) word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return word;
}

// The words laboratories write for a value not measured, and for one below
// the detection limit with the limit not given ("<" followed by a number
// gives it).
constexpr std::array<std::string_view, 8> kMissing{"na", "n/a",  "nan",  "-",
                                                   "--", "null", "none", "#n/a"};
constexpr std::array<std::string_view, 10> kBelowDetection{"nd",   "n.d.", "n.d",  "bdl", "<dl",
                                                           "<lod", "<loq", "<mdl", "bd",  "<ql"};

template <std::size_t N>
bool among(const std::string& word, const std::array<std::string_view, N>& words) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

}  // namespace

std::optional<double> parse_number(std::string_view text, bool decimal_comma) {
  std::string own;
  if (decimal_comma && text.find(',') != std::string_view::npos) {
    // One decimal comma, and no point beside it (1.234,5 is not read).
    if (std::count(text.begin(), text.end(), ',') != 1 ||
        text.find('.') != std::string_view::npos) {
      return std::nullopt;
    }
    // The view is turned to this copy, which is declared outside the block so that it lives as
    // long as the parse below.
    own = std::string(text);
    std::replace(own.begin(), own.end(), ',', '.');
    text = own;
  }
  // from_chars takes a minus but no plus, so the plus is removed here; "+-5" must then be refused
  // by hand.
  const bool plus = text.starts_with('+');
  if (plus) text.remove_prefix(1);
  if (text.empty() || (plus && text.starts_with('-'))) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be used up: "12 ppm" stops after 12 and is no number.
  if (end != text.data() + text.size()) return std::nullopt;
  // So "1e-400" gives 0 and "-1e-400" gives -0, while "1e400" gives none.
  if (error == std::errc::result_out_of_range) {
    // Out of range below, when the exponent is negative: the value is 0.
    const auto e = text.find_first_of("eE");
    if (e == std::string_view::npos || e + 1 >= text.size() || text[e + 1] != '-') {
      return std::nullopt;
    }
    return text.starts_with('-') ? -0.0 : 0.0;
  }
  // from_chars also reads "inf" and "nan"; refusing them lets read_cell find "nan" among the
  // missing words.
  if (error != std::errc() || !std::isfinite(value)) return std::nullopt;
  return value;
}

CellValue read_cell(std::string_view text, bool decimal_comma) {
  using Kind = CellValue::Kind;
  if (text.empty()) return {Kind::kMissing, std::nullopt};
  if (const auto number = parse_number(text, decimal_comma)) return {Kind::kNumber, number};
  std::string word = lower(text);
  // With the blanks gone "< DL" matches "<dl" and "< 0.5" reads as a limit of 0.5.
  std::erase(word, ' ');
  if (among(word, kMissing)) return {Kind::kMissing, std::nullopt};
  if (among(word, kBelowDetection)) return {Kind::kBelowDetection, std::nullopt};
  if (word.starts_with('<')) {
    const auto limit = parse_number(std::string_view(word).substr(1), decimal_comma);
    // A lone "<" or a negative limit falls through to kNotAValue.
    if (limit && *limit >= 0) return {Kind::kBelowDetection, limit};
  }
  return {Kind::kNotAValue, std::nullopt};
}

}  // namespace swctt
