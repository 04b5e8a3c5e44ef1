// Axis ticks of the charts: 1-2-5 steps on linear axes, decades (with 1-2-5
// inside a few decades) on log axes. Expected values are worked out by hand
// from the rule: the smallest 1, 2 or 5 times a power of ten that divides the
// range into at most 8 intervals, the ends rounded outward to a tick.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "output/chart_axis.h"

namespace swctt {
namespace {

struct LinearCase {
  int line;
  double min, max;
  bool include_zero;
  double lo, hi, step;
};

TEST(ChartAxis, LinearAxesUseOneTwoFiveSteps) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const LinearCase cases[] = {
      {__LINE__, 0, 48.1, true, 0, 50, 10},            // 48.1 / 8 = 6.0: step 10
      {__LINE__, 0, 1786, true, 0, 2000, 500},         // 223: step 500
      {__LINE__, 0, 1600, true, 0, 1600, 200},         // exactly 8 steps of 200
      {__LINE__, 0.0, 0.73, true, 0, 0.8, 0.1},        // 0.091: step 0.1
      {__LINE__, -3, 7, true, -4, 8, 2},               // 1.25: step 2, ends outward
      {__LINE__, 1120, 1786, false, 1100, 1800, 100},  // 83: step 100
      {__LINE__, 1120, 1786, true, 0, 2000, 500},      // zero included
      {__LINE__, 5, 5, false, 2, 8, 1},                // one value: 2.5 to 7.5, step 0.625 -> 1
      {__LINE__, 0, 0, true, 0, 1, 0.2},               // nothing but zero: 0 to 1
      {__LINE__, nan, nan, true, 0, 1, 0.2},           // nothing known: 0 to 1
      {__LINE__, 2e-5, 7.3e-5, true, 0, 8e-5, 1e-5},   // small values
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line);
    const AxisScale axis = nice_axis(c.min, c.max, c.include_zero);
    EXPECT_FALSE(axis.log);
    EXPECT_NEAR(axis.step, c.step, c.step * 1e-9);
    EXPECT_NEAR(axis.lo, c.lo, c.step * 1e-9);
    EXPECT_NEAR(axis.hi, c.hi, c.step * 1e-9);
    const std::vector<double> ticks = axis.ticks();
    ASSERT_FALSE(ticks.empty());
    EXPECT_LE(ticks.size(), 9u);
    EXPECT_NEAR(ticks.back(), c.hi, c.step * 1e-9);
    if (std::isfinite(c.min)) {
      EXPECT_LE(axis.lo, c.min);
      EXPECT_GE(axis.hi, c.max);
    }
  }
}

TEST(ChartAxis, LabelsShowTheDigitsTheStepNeeds) {
  struct Case {
    int line;
    double min, max, value;
    const char* label;
  };
  const Case cases[] = {
      {__LINE__, 0, 1786, 1500, "1500"},
      {__LINE__, 0, 0.73, 0.3, "0.3"},  // 0.1 + 0.1 + 0.1 shows no rounding noise
      {__LINE__, 0, 0.73, 0, "0.0"},
      {__LINE__, -3, 7, -4, "-4"},
      {__LINE__, -0.3, 0.7, -1e-17, "0.0"},  // no "-0.0"
      {__LINE__, 0, 7.3e-5, 4e-5, "4e-05"},  // below 1e-4 steps: exponent form
      {__LINE__, 0, 3.1e8, 2e8, "2e+08"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line);
    EXPECT_EQ(nice_axis(c.min, c.max, true).label(c.value), c.label);
  }
}

TEST(ChartAxis, LogAxesSpanWholeDecades) {
  // 0.0043 to 48: from 10^-3 to 10^2, five decades, a tick per decade.
  const AxisScale wide = nice_log_axis(0.0043, 48);
  EXPECT_TRUE(wide.log);
  EXPECT_DOUBLE_EQ(wide.lo, 1e-3);
  EXPECT_DOUBLE_EQ(wide.hi, 100);
  const std::vector<double> decades = wide.ticks();
  ASSERT_EQ(decades.size(), 6u);
  EXPECT_EQ(wide.label(decades[0]), "0.001");
  EXPECT_EQ(wide.label(decades[5]), "100");
  EXPECT_DOUBLE_EQ(wide.fraction(0.1), 0.4);  // two of five decades up
  EXPECT_TRUE(std::isnan(wide.fraction(0)));  // zero has no place on a log axis

  // 0.02 to 0.7: two decades, ticks at 1, 2 and 5 in each.
  const std::vector<double> fine = nice_log_axis(0.02, 0.7).ticks();
  const std::vector<double> expected{0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1};
  ASSERT_EQ(fine.size(), expected.size());
  for (std::size_t i = 0; i < fine.size(); ++i) EXPECT_NEAR(fine[i], expected[i], 1e-15);

  // Nothing positive to show: 0.1 to 1.
  const AxisScale none = nice_log_axis(0, 0);
  EXPECT_DOUBLE_EQ(none.lo, 0.1);
  EXPECT_DOUBLE_EQ(none.hi, 1);
  // A value of exactly a power of ten is its own end; one value spans a decade.
  const AxisScale one = nice_log_axis(10, 10);
  EXPECT_DOUBLE_EQ(one.lo, 10);
  EXPECT_DOUBLE_EQ(one.hi, 100);
}

}  // namespace
}  // namespace swctt
