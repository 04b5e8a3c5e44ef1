/*
 * Feeds schedule text through parse_schedule and checks the resulting Schedule: its periods,
 * tracers, drift, dispersivity and the source places kept for later messages. Valid texts are
 * compared value by value, while faulty ones must throw an Error whose whole message, line and
 * column included, matches a table. Two other routes are covered as well: layer_dispersivity,
 * which settles the value for one layer from a parsed schedule, and deck_schedule, which builds a
 * Schedule from the deck's totals without any text.
 */
#include "field/schedule.h"

#include <gtest/gtest.h>

#include "state/error.h"

namespace swctt {
namespace {

TEST(Schedule, ReadsTheExampleOfTheGuide) {
  const Schedule s = parse_schedule(R"(dispersivity: 0.25
cover_concentration: 40
periods:
  - {days: 0.2, rate: 500}                 # preflush
  - {days: 0.5, rate: 500, tracers: [A, C]}
  - {days: 0.5, rate: 500}                 # chase
  - {days: 5,   rate: 0}                   # shut-in
  - {days: 1,   rate: -600}
  - {days: 0.25, rate: 0}                  # stopped
  - days: 3
    rate: -400
)",
                                    "s.yaml");
  // A single number is stored as a list of one, so a value for every layer and a value per layer
  // share the same field.
  EXPECT_EQ(s.dispersivity, std::vector<double>{0.25});
  EXPECT_EQ(s.cover_concentration, 40.0);
  // ASSERT rather than EXPECT, because the lines below index up to periods[6] and must not run on
  // a shorter vector.
  ASSERT_EQ(s.periods.size(), 7u);
  EXPECT_TRUE(s.periods[1].carries_A && s.periods[1].carries_C);
  EXPECT_FALSE(s.periods[0].carries_A || s.periods[0].carries_C);
  EXPECT_EQ(s.periods[4].rate, -600);
  EXPECT_EQ(s.periods[6].days, 3);
  EXPECT_EQ(s.periods[6].place.line, 10);
  // The result is a zero-based index: periods[4], at -600, is the first with a negative rate. The
  // later stop at rate 0 and the second production at -400 do not move it.
  EXPECT_EQ(s.production_start(), 4u);
}

TEST(Schedule, DriftPerPeriodAndWhetherAnyIsNamed) {
  const Schedule s = parse_schedule(R"(periods:
  - {days: 1, rate: 500, tracers: [C]}
  - {days: 5, rate: 0, drift: 0.5, drift_direction: 30}
  - {days: 2, rate: -500, drift: 0}
)",
                                    "s.yaml");
  // A period without a drift and one with a drift of 0 both hold 0 in the field, as periods 0 and
  // 2 do here, so has_drift is what tells a schedule that names drift from one that does not.
  EXPECT_TRUE(s.has_drift);
  EXPECT_EQ(s.periods[0].drift, 0);
  EXPECT_EQ(s.periods[1].drift, 0.5);
  EXPECT_EQ(s.periods[1].drift_direction, 30);
  EXPECT_EQ(s.periods[2].drift, 0);
  // A drift of 0 named still asks for the model around the well; none named
  // keeps the radial one.
  EXPECT_TRUE(parse_schedule("periods: [{days: 1, rate: -1, drift: 0}]", "s").has_drift);
  EXPECT_FALSE(parse_schedule("periods: [{days: 1, rate: -1}]", "s").has_drift);
}

TEST(Schedule, DispersivityPerLayerOrForAll) {
  const Schedule none = parse_schedule("periods: [{days: 1, rate: -1}]", "s");
  EXPECT_EQ(layer_dispersivity(none, 1, 2, 0.5), 0.25);  // XLMIX / 2
  EXPECT_FALSE(none.cover_concentration);
  const Schedule each =
      parse_schedule("dispersivity: [0.1, 0.3]\nperiods: [{days: 1, rate: -1}]", "s");
  // The layer index counts from zero: layer 1 of 2 takes the second entry, 0.3, and the 0.5 passed
  // as XLMIX plays no part once the schedule lists values.
  EXPECT_EQ(layer_dispersivity(each, 1, 2, 0.5), 0.3);
  try {
    // Layer 0 does have an entry in the list, yet the call must throw, since the list's length of
    // 2 is checked against the 3 layers. Column 15 is the opening bracket, after the 14 characters
    // of "dispersivity: ".
    layer_dispersivity(each, 0, 3, 0.5);
    FAIL() << "three layers taken";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(),
                 "schedule 's' line 1 column 15: dispersivity lists 2 values for a deck "
                 "of 3 layers (one value, or one per layer)");
  }
}

TEST(Schedule, EveryBadEntryNamedWithItsPlace) {
  struct Case {
    // Holds the source line of the table row, so that a failure inside the shared loop can be
    // traced to its case.
    int line;
    const char* text;
    const char* message;
  };
  // Lines and columns count from 1. A bad value is placed at the value itself: in "  - {days: -2"
  // the number starts at column 12. A missing key has no place of its own, so the period's opening
  // brace at column 5 is named instead.
  const Case cases[] = {
      {__LINE__, "periods: [{days: 1, rate: -1}]\nspeed: 2",
       "line 2 column 1: unknown key 'speed' in the schedule (keys: cover_concentration, "
       "dispersivity, periods)"},
      {__LINE__, "dispersivity: 0.2", "line 1 column 1: the schedule has no 'periods'"},
      {__LINE__, "periods: []",
       "line 1 column 10: periods must be a list of {days, rate, tracers}"},
      {__LINE__, "periods:\n  - {days: 1}",
       "line 2 column 5: period 1 has no 'rate' (bbl/day; 0 for a shut-in)"},
      {__LINE__, "periods:\n  - {rate: 1}", "line 2 column 5: period 1 has no 'days'"},
      {__LINE__, "periods:\n  - {days: 1, rate: -1}\n  - {days: -2, rate: 0}",
       "line 3 column 12: period 2's days must be positive"},
      {__LINE__, "periods:\n  - {days: 1, rate: fast}",
       "line 2 column 21: period 1's rate must be a number, not 'fast'"},
      {__LINE__, "periods:\n  - {days: 1, rate: 5, tracers: [A, B]}",
       "line 2 column 37: period 1's tracer 'B' is not A or C"},
      {__LINE__, "periods:\n  - {days: 1, rate: 5, tracers: [A, A]}",
       "line 2 column 37: period 1 lists tracer A twice"},
      {__LINE__, "periods:\n  - {days: 1, rate: -5, tracers: [A]}",
       "line 2 column 34: period 1 carries tracers but does not inject (its rate is not positive)"},
      {__LINE__, "periods:\n  - {days: 1, rate: 5, tracers: A}",
       "line 2 column 33: period 1's tracers must be a list such as [A, C]"},
      {__LINE__, "periods:\n  - {days: 1, rate: 5, color: red}",
       "line 2 column 24: unknown key 'color' in period 1 (keys: days, drift, drift_direction, "
       "rate, tracers)"},
      {__LINE__, "periods:\n  - {days: 1, rate: 0, drift: -0.5}",
       "line 2 column 31: period 1's drift (ft/day) must not be negative"},
      {__LINE__, "periods:\n  - {days: 1, rate: 0, drift_direction: 90}",
       "line 2 column 41: period 1 has a drift_direction but no drift"},
      {__LINE__, "periods:\n  - {days: 1, rate: 5}",
       "line 2 column 3: no period produces (a negative rate): the test has no response"},
      {__LINE__, "dispersivity: -1\nperiods: [{days: 1, rate: -1}]",
       "line 1 column 15: the dispersivity must not be negative"},
      {__LINE__, "cover_concentration: [1]\nperiods: [{days: 1, rate: -1}]",
       "line 1 column 22: the cover concentration must be a number"},
      {__LINE__, "periods: [{days: 1, rate: -1}",
       "line 1 column 1: end of sequence flow not found"},
      {__LINE__, "- 1\n- 2",
       "line 1 column 1: a schedule is a map with 'periods' (and "
       "'dispersivity', 'cover_concentration')"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line);
    try {
      parse_schedule(c.text, "s.yaml");
      // ADD_FAILURE does not leave the function, so the remaining cases still run after one text
      // is wrongly accepted.
      ADD_FAILURE() << "taken: " << c.text;
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), std::string("schedule 's.yaml' ") + c.message);
    }
  }
}

// The deck gives production as a positive QPTOT, which becomes a rate of -400. Injection lasts
// TINJ = 0.5 with both tracers, and the chase without them takes what is left of TFLOW: 1 - 0.5 =
// 0.5. The float values used are exact in binary, so the comparisons need no tolerance.
TEST(Schedule, TheDecksOwnTest) {
  DataSetInputs d;
  d.QITOT = 500;
  d.QPTOT = 400;
  d.TINJ = 0.5f;
  d.TFLOW = 1;
  d.TSOAK = 0;
  d.TPROD = 3;
  const Schedule s = deck_schedule(d, "deck");
  ASSERT_EQ(s.periods.size(), 3u);  // no soak
  EXPECT_TRUE(s.periods[0].carries_A && s.periods[0].carries_C);
  EXPECT_EQ(s.periods[0].days, 0.5);
  EXPECT_EQ(s.periods[1].days, 0.5);
  EXPECT_FALSE(s.periods[1].carries_A);
  EXPECT_EQ(s.periods[2].rate, -400);
  EXPECT_EQ(s.periods[2].days, 3);
  // Left empty so that layer_dispersivity falls back on XLMIX / 2 for the deck's layers.
  EXPECT_TRUE(s.dispersivity.empty());
}

}  // namespace
}  // namespace swctt
