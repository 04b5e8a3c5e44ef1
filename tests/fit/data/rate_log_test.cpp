#include "fit/data/rate_log.h"

#include <gtest/gtest.h>

#include "state/error.h"

namespace swctt {
namespace {

TEST(RateLog, IntegratesTheRateLinearBetweenEntries) {
  // 400 bbl/day at 0, 600 at 1 day, 0 at 2 days: the volume by t is
  // 400 t + 100 t^2 in the first day (500 at 1), then 500 + 600 s - 300 s^2
  // with s = t - 1 (800 at 2), and it stays at 800 after.
  const RateLog log = read_rate_log("Time (d),Rate\n0,400\n1,600\n2,0\n", "r.csv", {});
  const ProducedVolumes volumes = produced_volumes(log);
  EXPECT_EQ(volumes.source, VolumeSource::kRateLog);
  EXPECT_EQ(volumes.text, "the rate log 'r.csv' (3 rates, linear between entries)");
  struct Case {
    double days, bbl;
  };
  for (const Case c :
       {Case{0, 0}, Case{0.5, 225}, Case{1, 500}, Case{1.5, 725}, Case{2, 800}, Case{3, 800}}) {
    SCOPED_TRACE(c.days);
    EXPECT_NEAR(volumes.at(c.days), c.bbl, 1e-9);
  }
}

TEST(RateLog, UnitsDateTimesAndTheStartBeforeTheFirstEntry) {
  // 79.4936... m3/d is 500 bbl/d; held from the production start to the log's
  // first entry at 12 h.
  const RateLog metric =
      read_rate_log("Time [h];Rate (m3/d)\n12;79,493647464\n36;79,493647464\n", "r.csv", {});
  EXPECT_NEAR(produced_volumes(metric).at(2), 1000, 1e-6);
  // A log of date-times starts the production at its first entry, unless
  // the start is given.
  const std::string dated = "Date,Q (bbl/h)\n2024-03-18 07:00,20\n2024-03-19 07:00,20\n";
  const RateLog log = read_rate_log(dated, "r.csv", {});
  EXPECT_NEAR(log.start.value(), 19800 + 7.0 / 24, 1e-9);
  EXPECT_NEAR(produced_volumes(log).at(1), 480, 1e-6);
  DataReadOptions earlier;
  earlier.production_start = "2024-03-18 01:00";
  const RateLog started = read_rate_log(dated, "r.csv", earlier);
  EXPECT_NEAR(started.days.front(), 0.25, 1e-9);
}

TEST(RateLog, FailuresNameTheFileTheLineAndTheColumn) {
  struct Case {
    int line;
    std::string text, message;
  };
  const Case cases[] = {
      {__LINE__, "Time,CA\n0,1\n",
       "rate log 'r.csv' line 1: a rate log needs a time column (TIME, HOURS, DATE, ...) and a "
       "rate column (RATE, Q; bbl/day unless its header says, as 'Rate (m3/d)')"},
      {__LINE__, "Time,Rate (bbl)\n0,1\n",
       "rate log 'r.csv' line 1 column 2 (Rate (bbl)): the rate's unit 'bbl' is not a volume per "
       "time (bbl/d, m3/h)"},
      {__LINE__, "Time,Rate (acre/d)\n0,1\n",
       "rate log 'r.csv' line 1 column 2 (Rate (acre/d)): the volume's unit 'acre' is not bbl, "
       "m3, L, gal, ft3, Mbbl or MMbbl"},
      {__LINE__, "Time,Rate\n0,1\n1,-2\n",
       "rate log 'r.csv' line 3 column 2 (Rate): '-2' is not a rate of 0 or more"},
      {__LINE__, "Time,Rate\n1,1\n1,2\n",
       "rate log 'r.csv' line 3 column 1 (Time): the time does not increase"},
      {__LINE__, "Time,Rate\nx,1\n",
       "rate log 'r.csv' line 2 column 1 (Time): 'x' is not a number"},
      {__LINE__, "Date,Rate\n2024-03-18,1\n04/03/2024,1\n",
       "rate log 'r.csv' line 3 column 1 (Date): '04/03/2024' is not a date and time of the "
       "calendar (give --date-order when day and month could be either)"},
      {__LINE__, "Time,Rate\n", "rate log 'r.csv': no rates after the header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    try {
      read_rate_log(c.text, "r.csv", {});
      ADD_FAILURE() << "no failure";
    } catch (const Error& error) {
      EXPECT_EQ(error.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace swctt
