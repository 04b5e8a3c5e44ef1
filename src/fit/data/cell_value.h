#pragma once

#include <optional>
#include <string_view>

namespace swctt {

/// What a cell of measured data holds.
struct CellValue {
  enum class Kind {
    kNumber,          ///< `value`
    kMissing,         ///< blank, NA, NaN, n/a, "-"
    kBelowDetection,  ///< "<0.5", "< DL", ND, n.d., BDL: `value` the limit when it is given
    kNotAValue,       ///< none of these
  };
  Kind kind = Kind::kNotAValue;
  std::optional<double> value;
};

/// A decimal number as from_chars reads it, with an optional leading "+",
/// and one too small for a double (1e-400) as 0; with `decimal_comma`, a
/// comma in place of the point ("1,25"). None for anything else.
std::optional<double> parse_number(std::string_view text, bool decimal_comma = false);

/// Reads a cell (its surrounding blanks and quotes already off): a number,
/// a missing value or a value below the detection limit, in any case.
CellValue read_cell(std::string_view text, bool decimal_comma);

}  // namespace swctt
