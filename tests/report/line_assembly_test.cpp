// Line assembly: tabs, texts, fields and line ends of a record layout, and
// the checks on the values handed to it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/layout.h"
#include "report/line_assembler.h"
#include "report/report.h"
#include "report/report_output.h"
#include "state/error.h"

namespace swctt {
namespace {

std::string write(const Layout& layout, std::initializer_list<FieldValue> values = {}) {
  StringReportOutput output;
  write_layout(layout, std::span<const FieldValue>(values.begin(), values.size()), output);
  return output.text();
}

struct AssemblyCase {
  int line;
  Layout layout;
  std::vector<float> values;
  std::string expected;
};

TEST(LineAssembly, TabsTextsAndLineEnds) {
  const AssemblyCase cases[] = {
      // A single / ends one empty line, the end of the layout a second.
      {__LINE__, {slash()}, {}, "\r\n\r\n"},
      {__LINE__, {slash(), slash(), "X", slash(), slash()}, {}, "\r\n\r\nX\r\n\r\n\r\n"},
      // The end of the layout finishes its line even when nothing was placed.
      {__LINE__, {}, {}, "\r\n"},
      // T10, 5 characters, T12, 2 characters: 14 columns, the 5th character stays.
      {__LINE__, {tab(10), "ABCDE", tab(12), "xy"}, {}, "         ABxyE\r\n"},
      // A value after T20 lands at column 20 with columns 1 to 19 blank.
      {__LINE__, {tab(20), fixed_field(7, 4)}, {0.5F}, "                     .5000\r\n"},
      // Three characters, T1, one character: the later one replaces the first.
      {__LINE__, {"ABC", tab(1), "z"}, {}, "zBC\r\n"},
      // A move left skips columns that keep their characters; the length stays.
      {__LINE__, {tab(10), "A", tab(3), "B"}, {}, "  B      A\r\n"},
      // A tab with nothing placed after it adds nothing, not even blanks.
      {__LINE__, {"AB", tab(30)}, {}, "AB\r\n"},
      {__LINE__, {"AB", tab(30), slash(), "C"}, {}, "AB\r\nC\r\n"},
      // Blanks that a text places at the end of a line are kept.
      {__LINE__, {"A  "}, {}, "A  \r\n"},
      // A field overwrites the last column of the one before it.
      {__LINE__,
       {general_field(13, 6), tab(13), general_field(13, 6)},
       {0.05F, 2.5F},
       "  .500000E-0  2.50000    \r\n"},
      // After / the next line starts at column 1 again.
      {__LINE__, {tab(5), "A", slash(), "B"}, {}, "    A\r\nB\r\n"},
  };
  for (const AssemblyCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "row at line " << c.line);
    StringReportOutput output;
    std::vector<FieldValue> values(c.values.begin(), c.values.end());
    write_layout(c.layout, values, output);
    EXPECT_EQ(output.text(), c.expected);
  }
}

TEST(LineAssembly, EachWriteStartsANewLine) {
  const Layout layout{tab(3), "A"};
  StringReportOutput output;
  write_layout(layout, {}, output);
  write_layout(layout, {}, output);
  EXPECT_EQ(output.text(), "  A\r\n  A\r\n");
}

TEST(LineAssembly, ValuesMustMatchTheFields) {
  const Layout layout{count_field(3), fixed_field(7, 4), general_field(13, 6)};
  const std::int32_t n = 1;
  struct Mismatch {
    int line;
    std::vector<FieldValue> values;
  };
  const Mismatch cases[] = {
      {__LINE__, {}},                     // too few
      {__LINE__, {n, 0.5F}},              // too few
      {__LINE__, {n, 0.5F, 0.5F, 0.5F}},  // too many
      {__LINE__, {0.5F, 0.5F, 0.5F}},     // a real for the count
      {__LINE__, {n, n, 0.5F}},           // a count for an F field
      {__LINE__, {n, 0.5F, n}},           // a count for a G field
  };
  for (const Mismatch& c : cases) {
    SCOPED_TRACE(testing::Message() << "row at line " << c.line);
    StringReportOutput output;
    EXPECT_THROW(write_layout(layout, c.values, output), Error);
    EXPECT_EQ(output.text(), "");  // nothing written before the check
  }
  StringReportOutput output;
  const std::vector<FieldValue> good{n, 0.5F, 0.5F};
  write_layout(layout, good, output);
  EXPECT_EQ(output.text(), "  1  .5000  .500000    \r\n");
}

TEST(LineAssembly, LayoutsOutsideTheLimitsAreRefused) {
  EXPECT_THROW(Layout({tab(0)}), Error);
  EXPECT_THROW(Layout({tab(kMaxLineColumns + 1)}), Error);
  EXPECT_THROW(Layout({tab(kMaxLineColumns), "AB"}), Error);
  EXPECT_THROW(Layout({tab(kMaxLineColumns - 5), general_field(13, 6)}), Error);
  EXPECT_THROW(Layout({count_field(0)}), Error);
  EXPECT_NO_THROW(Layout({tab(kMaxLineColumns), "A"}));
  // The longest line fits in full.
  EXPECT_EQ(write({tab(kMaxLineColumns), "A"}), std::string(kMaxLineColumns - 1, ' ') + "A\r\n");
}

}  // namespace
}  // namespace swctt
