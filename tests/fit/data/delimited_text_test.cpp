/*
 * Checks how split_delimited turns a text into a header and rows of cells. It takes the separator
 * from the header line unless one is given, passes over blank and comment lines, and keeps the
 * line numbers of the source for later messages. The cells of a row are asked for by row(i),
 * trimmed and without their quotes. A text without a usable header ends in an Error that begins
 * with the name passed in, here 'm'.
 */
#include "fit/data/delimited_text.h"

#include <gtest/gtest.h>

#include "state/error.h"

namespace swctt {
namespace {

using Cells = std::vector<std::string>;

TEST(DelimitedText, TheSeparatorIsTheOneTheHeaderHoldsMostOf) {
  struct Case {
    int line;
    std::string text;
    char separator;
    Cells header, row;
  };
  // The quoted header of the fourth case holds two semicolons against one comma, so the semicolon
  // wins. In the third, the blank in 'b c' is part of the name and the empty cell between two tabs
  // is kept.
  const Case cases[] = {
      {__LINE__, "a,b,c\n1,2,3\n", ',', {"a", "b", "c"}, {"1", "2", "3"}},
      {__LINE__, "a;b;c\n1,5;2;3\n", ';', {"a", "b", "c"}, {"1,5", "2", "3"}},
      {__LINE__, "a\tb c\tc\n1\t\t3\n", '\t', {"a", "b c", "c"}, {"1", "", "3"}},
      // A comma inside a header's unit does not outvote the semicolons.
      {__LINE__,
       "t;\"CA (mg, total)\";CB\n1;2;3\n",
       ';',
       {"t", "CA (mg, total)", "CB"},
       {"1", "2", "3"}},
      {__LINE__, "QCUM\n1\n", ',', {"QCUM"}, {"1"}},  // none: a comma
      // Quoted cells keep the separator; a doubled quote is one.
      {__LINE__, "a,b\n\"x, \"\"y\"\"\", 2 \n", ',', {"a", "b"}, {"x, \"y\"", "2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const DelimitedText table = split_delimited(c.text, "m");
    EXPECT_EQ(table.separator, c.separator);
    // A comma that does not separate cells is free to be the decimal mark, which is why '1,5'
    // stays one cell in the semicolon table.
    EXPECT_EQ(table.decimal_comma, c.separator != ',');
    EXPECT_EQ(table.header.cells, c.header);
    ASSERT_EQ(table.rows.size(), 1u);
    EXPECT_EQ(table.row(0).cells, c.row);
  }
  // --separator wins over the header.
  EXPECT_EQ(split_delimited("a;b,c\n", "m", ',').header.cells, (Cells{"a;b", "c"}));
}

TEST(DelimitedText, MarksCommentsTitlesAndLineEndsArePassedOver) {
  const DelimitedText table = split_delimited(
      "\xEF\xBB\xBF# LIMS export\r\n\r\nQCUM,CA\r\n  # a remark\r\n10,1\r\n\r\n20,2", "m");
  EXPECT_EQ(table.header.line, 3);
  EXPECT_EQ(table.header.cells, (Cells{"QCUM", "CA"}));
  ASSERT_EQ(table.rows.size(), 2u);
  EXPECT_EQ(table.rows[0].line, 5);
  EXPECT_EQ(table.rows[1].line, 7);
  EXPECT_EQ(table.row(1).cells, (Cells{"20", "2"}));
  EXPECT_EQ(table.lines, 7);

  // A title above the header, with its own commas, is passed over by line.
  const DelimitedText titled =
      split_delimited("Well 7, SWCTT results\nsampled March\nQCUM;CA\n10;1\n", "m", {}, 3);
  EXPECT_EQ(titled.separator, ';');
  EXPECT_EQ(titled.header.cells, (Cells{"QCUM", "CA"}));
  EXPECT_EQ(titled.rows.size(), 1u);
}

TEST(DelimitedText, NoHeaderIsRefused) {
  struct Case {
    int line;
    std::string text;
    // 0 takes the first line that is neither blank nor a comment. Other values count from 1 over
    // the lines of the file, blank ones included, so 2 in the last case hits the empty line below
    // the title.
    int header_row;
    std::string message;
  };
  const Case cases[] = {
      {__LINE__, "", 0, "m line 1: no header row"},
      {__LINE__, "# only\n\n", 0, "m line 2: no header row"},
      {__LINE__, "a,b\n", 4, "m: no line 4 for the header (--header-row); the file has 1"},
      {__LINE__, "title\n\nQCUM,CA\n", 2,
       "m line 2: the header row (--header-row) is blank or a comment"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    try {
      split_delimited(c.text, "m", {}, c.header_row);
      ADD_FAILURE() << "no failure";
    } catch (const Error& error) {
      EXPECT_EQ(error.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace swctt
