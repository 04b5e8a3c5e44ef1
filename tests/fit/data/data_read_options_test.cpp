/*
 * Checks how the texts of the reading options become typed values. The parsers of single options
 * are called directly first; then data_read_options turns a whole DataReadTexts, with the text of
 * the column roles, into one DataReadOptions. The second test feeds it doubtful texts and compares
 * the message and the status of the Error it throws.
 */
#include "fit/data/data_read_options.h"

#include <gtest/gtest.h>

#include "state/error.h"

namespace swctt {
namespace {

TEST(DataReadOptions, TheOptionsWordsInAnyCase) {
  // The first entry spells out the pair's type because the braced entries after it have no type to
  // deduce from. The last two differ: one is a real tab character, the other a backslash followed
  // by the letter t, as a shell passes it.
  for (const auto& [text, separator] : {std::pair<std::string, char>{",", ','},
                                        {"comma", ','},
                                        {";", ';'},
                                        {"Semicolon", ';'},
                                        {"tab", '\t'},
                                        {"TAB", '\t'},
                                        {"\t", '\t'},
                                        {"\\t", '\t'}}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(parse_separator(text), separator);
  }
  EXPECT_EQ(parse_below_detection("HALF"), BelowDetection::kHalf);
  EXPECT_EQ(parse_below_detection("limit"), BelowDetection::kLimit);
  EXPECT_EQ(parse_date_order("DMY"), DateOrder::kDayMonth);
  EXPECT_EQ(parse_date_order("mdy"), DateOrder::kMonthDay);
  EXPECT_EQ(parse_duplicates("refuse"), Duplicates::kRefuse);
  EXPECT_EQ(parse_header_row("12"), 12);

  DataReadTexts texts;
  texts.separator = "tab";
  texts.header_row = "3";
  texts.below_detection = "zero";
  texts.date_order = "dmy";
  texts.production_start = "18/03/2024 07:00";
  texts.duplicates = "refuse";
  const DataReadOptions options = data_read_options(texts, "Elapsed=hours");
  EXPECT_EQ(options.separator, '\t');
  EXPECT_EQ(options.header_row, 3);
  EXPECT_EQ(options.below_detection, BelowDetection::kZero);
  EXPECT_EQ(options.date_order, DateOrder::kDayMonth);
  // The start is still text at this stage; the other options have become enums, numbers or a
  // character.
  EXPECT_EQ(options.production_start, "18/03/2024 07:00");
  EXPECT_EQ(options.duplicates, Duplicates::kRefuse);
  ASSERT_EQ(options.columns.size(), 1u);
  EXPECT_EQ(options.columns[0].role, ColumnRole::kHours);
  // The defaults read a plain CSV file as it is.
  const DataReadOptions plain = data_read_options({}, "");
  // An empty separator means that none was asked for. The header row's 0 says the same, as the
  // lines a user can give count from 1.
  EXPECT_FALSE(plain.separator.has_value());
  EXPECT_EQ(plain.header_row, 0);
  EXPECT_EQ(plain.below_detection, BelowDetection::kMissing);
  EXPECT_EQ(plain.duplicates, Duplicates::kAverage);
}

TEST(DataReadOptions, AWrongWordIsAUsageErrorNamingTheOption) {
  struct Case {
    int line;
    DataReadTexts texts;
    std::string message;
  };
  std::vector<Case> cases;
  DataReadTexts t;
  t.header_row = "1.5";
  cases.push_back({__LINE__, t, "--header-row: '1.5' is not a line number from 1"});
  // Clears the header row of the case before, which would otherwise be refused again and hide what
  // this case checks.
  t = {};
  t.header_row = "-2";
  cases.push_back({__LINE__, t, "--header-row: '-2' is not a line number from 1"});
  t = {};
  t.production_start = "2024-13-01";  // the form is checked here, the calendar with the data
  cases.push_back({__LINE__, t, "no failure"});
  t = {};
  t.production_start = "07:00";
  cases.push_back({__LINE__, t,
                   "--production-start: '07:00' is not a date and time (2024-03-18 07:00, "
                   "2024-03-18T07:00:00, 18/03/2024 07:00)"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Stays as it is when nothing is thrown, which is what the row with month 13 expects.
    std::string message = "no failure";
    try {
      data_read_options(c.texts, "");
    } catch (const Error& error) {
      // Status 2 is the usage error's; faults in the measured data themselves carry 1.
      EXPECT_EQ(error.status(), 2);
      message = error.what();
    }
    EXPECT_EQ(message, c.message);
  }
}

}  // namespace
}  // namespace swctt
