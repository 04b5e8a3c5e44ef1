/*
 * Checks the reading of dates and clock times into fractional days since 1970-01-01, the writing
 * of such days as text, and the reading of the production start option. date_time_days returns an
 * empty optional for a text it cannot read or cannot decide, while parse_production_start answers
 * such texts with an Error that says what to give. The expectations build on one shared day
 * number, that of 18 March 2024.
 */
#include "fit/data/date_time.h"

#include <gtest/gtest.h>

#include "state/error.h"

namespace swctt {
namespace {

// 2024-01-01 is 19723 days after 1970-01-01 (1704067200 s / 86400): 54
// years of 365 days and the 13 leap days 1972 .. 2020. 18 March is day 77
// of 2024 counted from 0 (31 + 29 + 17).
constexpr double kMarch18 = 19723 + 77;

TEST(DateTime, TheFormsSpreadsheetsAndInstrumentsWrite) {
  struct Case {
    int line;
    std::string text;
    // With kUnset the text has to settle the order itself: 18/03 can only be day first and 03/18
    // only month first, but 04/03 fits both and gives no result.
    DateOrder order;
    std::optional<double> days;
  };
  // Clock times are fractions of a day, 07:00 being 7/24, and an offset is taken off: 08:00+01:00
  // is 07:00 UTC. 4 March 2024 is 19723 + 31 + 29 + 3, as 1 March is day 60 of the leap year
  // counted from 0; 3 April adds the 31 days of March and 2.
  const Case cases[] = {
      {__LINE__, "2024-03-18", DateOrder::kUnset, kMarch18},
      {__LINE__, "2024-03-18 07:00", DateOrder::kUnset, kMarch18 + 7.0 / 24},
      {__LINE__, "2024-03-18T07:00:30", DateOrder::kUnset, kMarch18 + (7 * 3600 + 30) / 86400.0},
      {__LINE__, "2024-03-18T07:00:00.5Z", DateOrder::kUnset, kMarch18 + 25200.5 / 86400},
      {__LINE__, "2024-03-18T08:00+01:00", DateOrder::kUnset, kMarch18 + 7.0 / 24},  // UTC 07:00
      {__LINE__, "2024/03/18 07:00", DateOrder::kUnset, kMarch18 + 7.0 / 24},
      {__LINE__, "18/03/2024 07:00", DateOrder::kUnset, kMarch18 + 7.0 / 24},  // 18 is a day
      {__LINE__, "18.03.2024 07:00", DateOrder::kUnset, kMarch18 + 7.0 / 24},
      {__LINE__, "03/18/2024 7:00 PM", DateOrder::kUnset, kMarch18 + 19.0 / 24},
      {__LINE__, "3/18/2024 12:00 AM", DateOrder::kUnset, kMarch18},
      {__LINE__, "04/03/2024", DateOrder::kDayMonth, 19723 + 31 + 29 + 3},
      {__LINE__, "04/03/2024", DateOrder::kMonthDay, 19723 + 31 + 29 + 31 + 2},
      {__LINE__, "04/03/2024", DateOrder::kUnset, {}},  // either
      {__LINE__, "31/04/2024", DateOrder::kUnset, {}},  // no such day
      {__LINE__, "2023-02-29", DateOrder::kUnset, {}},
      {__LINE__, "2024-02-29", DateOrder::kUnset, 19723 + 31 + 28},
      {__LINE__, "2024-03-18 24:00", DateOrder::kUnset, {}},
      {__LINE__, "2024-03-18 07:60", DateOrder::kUnset, {}},
      {__LINE__, "18/03/24 07:00", DateOrder::kUnset, {}},  // a two-digit year
      {__LINE__, "1.5", DateOrder::kUnset, {}},
      {__LINE__, "12", DateOrder::kUnset, {}},
      {__LINE__, "2024-03-18 07:00 junk", DateOrder::kUnset, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto days = date_time_days(c.text, c.order);
    // Ends the test on a mismatch, since the comparison below reads *c.days, which must not be
    // empty then.
    ASSERT_EQ(days.has_value(), c.days.has_value());
    if (days) {
      // 1e-9 day is about 0.09 ms: wide enough for rounding near 19800, narrow enough to notice
      // the half second of one case.
      EXPECT_NEAR(*days, *c.days, 1e-9);
    }
  }
}

TEST(DateTime, ShownToTheMinuteOrTheSecond) {
  EXPECT_EQ(date_time_text(kMarch18 + 7.0 / 24), "2024-03-18 07:00");
  // Seconds appear in the text when they are not zero; the whole minute above is shown without
  // them.
  EXPECT_EQ(date_time_text(kMarch18 + 30.0 / 86400), "2024-03-18 00:00:30");
  EXPECT_EQ(date_time_text(0), "1970-01-01 00:00");
}

TEST(DateTime, AProductionStartThatIsNoDateIsAUsageError) {
  EXPECT_NEAR(parse_production_start("2024-03-18 07:00", DateOrder::kUnset), kMarch18 + 7.0 / 24,
              1e-9);
  struct Case {
    int line;
    std::string text, message;
  };
  const Case cases[] = {
      {__LINE__, "04/03/2024 07:00",
       "--production-start: the date '04/03/2024 07:00' may be day or month first: give "
       "--date-order dmy or mdy"},
      {__LINE__, "yesterday",
       "--production-start: 'yesterday' is not a date and time of the calendar (2024-03-18 "
       "07:00, 2024-03-18T07:00:00, 18/03/2024 07:00)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    try {
      parse_production_start(c.text, DateOrder::kUnset);
      // Reached when the start was accepted; without it such a case would pass unnoticed, as the
      // checks stand in the handler.
      ADD_FAILURE() << "no failure";
    } catch (const Error& error) {
      EXPECT_EQ(error.status(), 2);
      EXPECT_EQ(error.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace swctt
