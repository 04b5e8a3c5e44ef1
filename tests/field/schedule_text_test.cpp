// A schedule written out reads back to the same test, to the last bit.
#include "field/schedule_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace swctt {
namespace {

// Compares the doubles exactly, because a tolerance would hide digits lost in writing. The
// schedule's name and the periods' places are left out: they describe the text that was read and
// differ between the two sides.
void expect_same_test(const Schedule& read, const Schedule& written) {
  EXPECT_EQ(read.dispersivity, written.dispersivity);
  EXPECT_EQ(read.cover_concentration, written.cover_concentration);
  EXPECT_EQ(read.has_drift, written.has_drift);
  // A failed ASSERT returns from this helper only. That is enough to keep the loop from indexing
  // past the shorter list, and the caller goes on with its next case.
  ASSERT_EQ(read.periods.size(), written.periods.size());
  for (std::size_t i = 0; i < read.periods.size(); ++i) {
    const SchedulePeriod &r = read.periods[i], &w = written.periods[i];
    EXPECT_EQ(r.days, w.days) << i;
    EXPECT_EQ(r.rate, w.rate) << i;
    EXPECT_EQ(r.carries_A, w.carries_A) << i;
    EXPECT_EQ(r.carries_C, w.carries_C) << i;
    EXPECT_EQ(r.drift, w.drift) << i;
    EXPECT_EQ(r.drift_direction, w.drift_direction) << i;
  }
}

// Periods are filled by position: days, rate, carries_A, carries_C, place, drift, drift_direction.
// Values such as 1.0 / 3 and 0.1 + 0.2 have no short decimal form, so a writer that rounded to a
// few digits would fail to give them back.
Schedule test_of(std::vector<double> dispersivity, std::optional<double> cover) {
  Schedule s;
  s.name = "in.yaml";
  s.dispersivity = std::move(dispersivity);
  s.cover_concentration = cover;
  s.periods = {{0.2, 500, false, false, {}, 0, 0},
               {0.1 + 0.2, 500, true, true, {}, 0, 0},  // 0.30000000000000004
               {0.5, 500, false, true, {}, 0, 0},
               {5, 0, false, false, {}, 0, 0},
               {1.0 / 3, -600, false, false, {}, 0, 0},
               {0.25, 0, false, false, {}, 0, 0},
               {3, -400, false, false, {}, 0, 0}};
  return s;
}

TEST(ScheduleText, ReadsBackAsTheSameTest) {
  struct Case {
    const char* what;
    Schedule schedule;
  };
  Schedule drifting = test_of({0.3}, 25);
  drifting.has_drift = true;
  drifting.periods[3].drift = 0.123456789012345;
  drifting.periods[3].drift_direction = 30;
  drifting.periods[5].drift = 0.5;
  // A drift asked for but 0 everywhere: the model around the well all the same.
  Schedule still_around = test_of({}, std::nullopt);
  still_around.has_drift = true;
  const Case cases[] = {
      {"one dispersivity, a cover concentration", test_of({0.2 / 3}, 40)},
      {"a dispersivity per layer", test_of({0.1, 0.30000000000000004, 1e-3}, std::nullopt)},
      {"the same value per layer, written once", test_of({0.25, 0.25}, 1e-5)},
      {"the deck's dispersivity (none given)", test_of({}, std::nullopt)},
      {"drift in two periods, one turned", drifting},
      {"a drift of 0 named", still_around},
  };
  for (const Case& c : cases) {
    // The header line contains a colon, as a YAML key would, so reading the text back also shows
    // that it was written as a comment and not as an entry.
    const std::string text = schedule_text(c.schedule, {"fitted: DISPERSIVITY = 0.3 ft"});
    const Schedule read = parse_schedule(text, "out.yaml");
    SCOPED_TRACE(std::string(c.what) + "\n" + text);
    std::vector<double> expected = c.schedule.dispersivity;
    // Two equal values are written as one, so {0.25, 0.25} comes back as {0.25}. The expectation
    // is shortened the same way; the three-layer case holds different values and stays whole.
    if (expected.size() == 2 && expected[0] == expected[1]) expected.resize(1);
    Schedule written = c.schedule;
    written.dispersivity = expected;
    expect_same_test(read, written);
  }
}

TEST(ScheduleText, TheHeaderIsComments) {
  const std::string text =
      schedule_text(test_of({0.3}, std::nullopt), {"the fit of well.csv", "DRIFT = 0.5 ft/day"});
  // rfind with a start position of 0 can match only at the very beginning, so this demands that
  // the header lines come first and in the order given.
  EXPECT_EQ(text.rfind("# the fit of well.csv\n# DRIFT = 0.5 ft/day\n", 0), 0u) << text;
  // The periods in flow style, one a line, as the guide writes them.
  EXPECT_NE(text.find("- {days: 0.2, rate: 500}\n"), std::string::npos) << text;
  EXPECT_NE(text.find("tracers: [A, C]"), std::string::npos) << text;
}

}  // namespace
}  // namespace swctt
