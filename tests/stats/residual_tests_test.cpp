#include "stats/residual_tests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace swctt {
namespace {

TEST(RunsTest, CountsRunsAndTheirExpectation) {
  // + + - - + has 3 runs. Over the 10 orders of three + and two -, the runs
  // number 2 (twice), 3 (three times), 4 (four times) and 5 (once): mean 3.4,
  // variance 0.84, the Wald-Wolfowitz moments; z = -0.4 / sqrt(0.84).
  const std::vector<double> signs{0.5, 2, -1, -0.1, 3};
  const RunsTest test = runs_test(signs);
  EXPECT_EQ(test.positive, 3u);
  EXPECT_EQ(test.negative, 2u);
  EXPECT_EQ(test.runs, 3u);
  EXPECT_DOUBLE_EQ(test.expected, 3.4);
  EXPECT_NEAR(test.z, -0.43643578047198467, 1e-14);
  EXPECT_NEAR(test.p_too_few, 0.3312602917700288, 1e-12);  // the normal CDF at z
}

TEST(RunsTest, TwoLongStretchesAreFarTooFewRuns) {
  // Ten + then ten -: 2 runs where 11 are expected (variance 90/19).
  std::vector<double> values(20, 1.0);
  for (std::size_t i = 10; i < 20; ++i) values[i] = -1;
  const RunsTest test = runs_test(values);
  EXPECT_EQ(test.runs, 2u);
  EXPECT_NEAR(test.z, -9 / std::sqrt(90.0 / 19), 1e-12);
  EXPECT_LT(test.p_too_few, 2e-5);
}

TEST(RunsTest, ZerosArePassedOverAndOneSignIsNoTest) {
  const std::vector<double> values{1, 0, 1, 0, -1};
  const RunsTest few = runs_test(values);
  EXPECT_EQ(few.runs, 2u);  // the zeros split nothing
  EXPECT_EQ(few.z, 0);      // one negative: undefined
  EXPECT_EQ(few.p_too_few, 1);
  EXPECT_EQ(runs_test(std::vector<double>{}).runs, 0u);
}

TEST(SerialCorrelation, Lag1AndDurbinWatsonByHand) {
  // 1 2 3 4: deviations -1.5 -0.5 0.5 1.5, lagged products 0.75 - 0.25 +
  // 0.75 = 1.25 over 5.
  EXPECT_DOUBLE_EQ(lag1_autocorrelation(std::vector<double>{1, 2, 3, 4}), 0.25);
  // Alternating signs: every neighbour pair differs by 2.
  EXPECT_DOUBLE_EQ(durbin_watson(std::vector<double>{1, -1, 1}), 8.0 / 3);
  EXPECT_DOUBLE_EQ(durbin_watson(std::vector<double>{2, 2, 2, 2}), 0);
  // r1 = 0.25 of 4 values: z = (0.25 + 0.25) x 2 = 1, the upper normal tail
  // beyond 1 is 0.158655...; an r1 of -1/n is the mean, p = 1/2.
  EXPECT_NEAR(lag1_p_positive(0.25, 4), 0.15865525393145707, 1e-12);
  EXPECT_DOUBLE_EQ(lag1_p_positive(-0.01, 100), 0.5);
  EXPECT_EQ(lag1_p_positive(0.9, 1), 1);
  // Undefined cases take the values of independence / no correlation.
  EXPECT_EQ(durbin_watson(std::vector<double>{0, 0}), 2);
  EXPECT_EQ(lag1_autocorrelation(std::vector<double>{5}), 0);
  EXPECT_EQ(lag1_autocorrelation(std::vector<double>{3, 3, 3}), 0);
}

TEST(LinearTrend, SlopeAndItsTwoSidedP) {
  // y = 0 1 1 3 at x = 0 1 2 3: slope 4.5 / 5 = 0.9, residuals 0.1 0.2 -0.7
  // 0.4 (RSS 0.7), standard error sqrt(0.7 / 2 / 5). With two degrees of
  // freedom Student's t has the closed form P(|T| > t) = 1 - t / sqrt(t^2 + 2).
  const Trend trend =
      linear_trend(std::vector<double>{0, 1, 2, 3}, std::vector<double>{0, 1, 1, 3});
  EXPECT_DOUBLE_EQ(trend.slope, 0.9);
  EXPECT_NEAR(trend.standard_error, std::sqrt(0.07), 1e-15);
  EXPECT_NEAR(trend.t, 3.401680257083045, 1e-12);
  EXPECT_NEAR(trend.p, 0.07661948312336142, 1e-12);
}

TEST(LinearTrend, UndefinedWithoutSpreadOrPoints) {
  EXPECT_EQ(linear_trend(std::vector<double>{1, 1, 1}, std::vector<double>{1, 2, 3}).p, 1);
  EXPECT_EQ(linear_trend(std::vector<double>{1, 2}, std::vector<double>{1, 2}).p, 1);
  // A perfect line has no scatter to measure its slope against.
  const Trend exact = linear_trend(std::vector<double>{0, 1, 2}, std::vector<double>{1, 3, 5});
  EXPECT_DOUBLE_EQ(exact.slope, 2);
  EXPECT_EQ(exact.p, 1);
}

}  // namespace
}  // namespace swctt
