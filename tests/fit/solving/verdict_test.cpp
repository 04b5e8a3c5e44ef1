// What a fit's result says once judged: intervals within the bounds, and no
// "converged" for data that determine nothing.
#include "fit/solving/verdict.h"

#include <gtest/gtest.h>

#include <limits>

namespace swctt {
namespace {

// Measured values 1, 2 and 2 of A, unscaled: no response at all leaves a
// sum of squares of 9.
Misfit three_values() {
  MeasuredData data;
  data.name = "m.csv";
  data.has_a = true;
  data.points = {{2, 10, 1.0, std::nullopt, std::nullopt, 0},
                 {3, 20, 2.0, std::nullopt, std::nullopt, 0},
                 {4, 30, 2.0, std::nullopt, std::nullopt, 0}};
  return Misfit(data, Weights{1, 1});
}

FittedValue value(double x, double lower, double upper, double error, bool at_bound = false) {
  FittedValue v;
  v.parameter.name = "SOR";
  v.parameter.lower = lower;
  v.parameter.upper = upper;
  v.value = x;
  v.standard_error = error;
  v.low = x - 2 * error;
  v.high = x + 2 * error;
  v.at_bound = at_bound;
  return v;
}

FittedValue without_interval(FittedValue v) {
  v.standard_error.reset();
  v.low = v.high = v.value;
  return v;
}

FitResult fit(double initial_cost, double cost, std::vector<FittedValue> values) {
  FitResult r;
  r.converged = true;
  r.initial_cost = initial_cost;
  r.cost = cost;
  r.values = std::move(values);
  return r;
}

TEST(FitVerdict, AnIntervalEndsAtTheBoundsAndSaysSo) {
  FitResult r = fit(4, 0.1, {value(0.02, 0, 0.99, 0.02), value(0.5, 0, 0.99, 0.1)});
  judge_fit(r, three_values());
  EXPECT_EQ(r.values[0].low, 0);  // -0.02 cut at the bound
  EXPECT_DOUBLE_EQ(r.values[0].high, 0.06);
  EXPECT_TRUE(r.values[0].interval_clipped);
  EXPECT_DOUBLE_EQ(r.values[1].low, 0.3);
  EXPECT_FALSE(r.values[1].interval_clipped);
  EXPECT_TRUE(r.converged);
  EXPECT_EQ(r.undetermined, "");
}

TEST(FitVerdict, DataThatDetermineNothingAreNotCalledConverged) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    int line;
    FitResult result;
    const char* why;  // empty: determined
  };
  const Case cases[] = {
      {__LINE__, fit(4, 0.1, {value(0, 0, 0.99, 0.01, true), value(2, 0, inf, 0.1, true)}),
       "every free value ended on one of its bounds"},
      {__LINE__, fit(4, 0.1, {value(0, 0, 0.99, 0.01, true)}), "the free value ended on its bound"},
      // Half the sum of squares of no response is 4.5.
      {__LINE__, fit(6, 4.5, {value(0.3, 0, 0.99, 0.01)}),
       "the fitted response is no closer to the data than no response at all"},
      {__LINE__, fit(4, 4 * (1 - 1e-4), {value(0.3, 0, 0.99, 0.4)}),
       "the cost barely moved from its start, and no interval is narrower than the bounds"},
      {__LINE__, fit(4, 4 * (1 - 1e-4), {without_interval(value(0.3, 0, 0.99, 0.01))}),
       "the cost barely moved from its start, and no interval is narrower than the bounds"},
      // Started at the answer: the cost stays, but the interval is narrow.
      {__LINE__, fit(0.5, 0.5, {value(0.3, 0, 0.99, 0.01)}), ""},
      {__LINE__, fit(4, 0.1, {value(0.3, 0, 0.99, 0.01)}), ""},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.line);
    judge_fit(c.result, three_values());
    EXPECT_EQ(c.result.undetermined, c.why);
    EXPECT_EQ(c.result.converged, std::string(c.why).empty());
  }
}

}  // namespace
}  // namespace swctt
