/*
 * Runs read_cell over a table of cell texts and checks the kind and the value of the CellValue it
 * returns. A row gives the text, whether a comma is the decimal mark, and the result expected. The
 * value is filled for a number and for a limit written in digits; it stays empty for a missing
 * cell, for a text that is no value and for a below-detection word without a number.
 */
#include "fit/data/cell_value.h"

#include <gtest/gtest.h>

namespace swctt {
namespace {

using Kind = CellValue::Kind;

TEST(CellValue, NumbersMissingValuesAndValuesBelowTheDetectionLimit) {
  struct Case {
    int line;
    std::string text;
    bool decimal_comma;
    Kind kind;
    // For '<0.5' this is the limit itself, 0.5, not a measured value, so a caller must look at the
    // kind before using it.
    std::optional<double> value;
  };
  const Case cases[] = {
      {__LINE__, "1.25", false, Kind::kNumber, 1.25},
      {__LINE__, "+2e1", false, Kind::kNumber, 20},
      {__LINE__, "1e-400", false, Kind::kNumber, 0},  // below a double's range
      {__LINE__, "1,25", true, Kind::kNumber, 1.25},
      {__LINE__, "-0,5", true, Kind::kNumber, -0.5},
      {__LINE__, "1,25", false, Kind::kNotAValue, {}},    // a comma only where it is no separator
      {__LINE__, "1.234,5", true, Kind::kNotAValue, {}},  // thousands marks are not read
      {__LINE__, "1,2,3", true, Kind::kNotAValue, {}},
      {__LINE__, "", false, Kind::kMissing, {}},
      {__LINE__, "NA", false, Kind::kMissing, {}},
      {__LINE__, "n/a", false, Kind::kMissing, {}},
      {__LINE__, "NaN", false, Kind::kMissing, {}},
      {__LINE__, "-", false, Kind::kMissing, {}},
      {__LINE__, "#N/A", false, Kind::kMissing, {}},  // a spreadsheet's
      {__LINE__, "<0.5", false, Kind::kBelowDetection, 0.5},
      {__LINE__, "< 10", false, Kind::kBelowDetection, 10},
      {__LINE__, "<0,05", true, Kind::kBelowDetection, 0.05},
      {__LINE__, "<DL", false, Kind::kBelowDetection, {}},
      {__LINE__, "< dl", false, Kind::kBelowDetection, {}},
      {__LINE__, "ND", false, Kind::kBelowDetection, {}},
      {__LINE__, "n.d.", false, Kind::kBelowDetection, {}},
      {__LINE__, "BDL", false, Kind::kBelowDetection, {}},
      {__LINE__, "<LOQ", false, Kind::kBelowDetection, {}},
      {__LINE__, "<-1", false, Kind::kNotAValue, {}},  // no negative limit
      {__LINE__, "<", false, Kind::kNotAValue, {}},
      {__LINE__, "1.5x", false, Kind::kNotAValue, {}},
      {__LINE__, "+-1", false, Kind::kNotAValue, {}},
      {__LINE__, "1e400", false, Kind::kNotAValue, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const CellValue cell = read_cell(c.text, c.decimal_comma);
    EXPECT_EQ(cell.kind, c.kind);
    // Compares the optionals exactly: a 0 in place of an empty value fails. Underflow and overflow
    // part here, '1e-400' giving the number 0 and '1e400' giving no value.
    EXPECT_EQ(cell.value, c.value);
  }
}

}  // namespace
}  // namespace swctt
