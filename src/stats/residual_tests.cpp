/*
 * Measures whether residuals still hold structure: runs of one sign, correlation between
 * neighbours, or a drift against another variable. The functions keep no state, and
 * lag1_p_positive takes the coefficient that lag1_autocorrelation returns. Too little data yields
 * a neutral result, such as p = 1 or a Durbin-Watson value of 2, rather than an error.
 */
#include "stats/residual_tests.h"

#include <boost/math/distributions/students_t.hpp>
#include <cmath>

namespace swctt {

RunsTest runs_test(std::span<const double> values) {
  RunsTest test;
  int last = 0;
  for (const double v : values) {
    const int sign = v > 0 ? 1 : v < 0 ? -1 : 0;
    // Skipping before `last` is updated means a zero does not break a run: 1, 0, 2 is one run.
    if (sign == 0) continue;
    (sign > 0 ? test.positive : test.negative) += 1;
    // `last` starts at 0, which no counted sign equals, so the first nonzero value opens a run.
    if (sign != last) ++test.runs;
    last = sign;
  }
  const double n1 = static_cast<double>(test.positive);
  const double n2 = static_cast<double>(test.negative);
  const double n = n1 + n2;
  // The counts and runs are already filled in and stay valid. One value of each sign would make
  // the variance below 0.
  if (test.positive < 2 || test.negative < 2) return test;
  test.expected = 2 * n1 * n2 / n + 1;
  // For the signs ++--, 2 runs against 3 expected with variance 2/3 give z = -1.22 and p of about
  // 0.11.
  const double variance = 2 * n1 * n2 * (2 * n1 * n2 - n) / (n * n * (n - 1));
  test.z = (static_cast<double>(test.runs) - test.expected) / std::sqrt(variance);
  test.p_too_few = 0.5 * std::erfc(-test.z / std::sqrt(2.0));
  return test;
}

double lag1_autocorrelation(std::span<const double> values) {
  const std::size_t n = values.size();
  if (n < 2) return 0;
  double mean = 0;
  for (const double v : values) mean += v / static_cast<double>(n);
  double lagged = 0, spread = 0;
  for (std::size_t t = 0; t < n; ++t) {
    spread += (values[t] - mean) * (values[t] - mean);
    // There is one product fewer than there are squares: 1, 2, 3, 4 gives 1.25 / 5 = 0.25.
    if (t + 1 < n) lagged += (values[t] - mean) * (values[t + 1] - mean);
  }
  return spread > 0 ? lagged / spread : 0;
}

double lag1_p_positive(double r1, std::size_t n) {
  if (n < 2) return 1;
  const double count = static_cast<double>(n);
  const double z = (r1 + 1 / count) * std::sqrt(count);
  // This is the upper tail, so z keeps its sign here, unlike in runs_test, which takes the lower
  // tail.
  return 0.5 * std::erfc(z / std::sqrt(2.0));
}

double durbin_watson(std::span<const double> values) {
  double differences = 0, squares = 0;
  for (std::size_t t = 0; t < values.size(); ++t) {
    squares += values[t] * values[t];
    if (t > 0) differences += (values[t] - values[t - 1]) * (values[t] - values[t - 1]);
  }
  // No mean is removed, so a constant nonzero offset gives 0, the strongest agreement of
  // neighbours.
  return values.size() < 2 || squares == 0 ? 2 : differences / squares;
}

Trend linear_trend(std::span<const double> x, std::span<const double> y) {
  Trend trend;
  const std::size_t n = x.size();
  if (n < 3 || y.size() != n) return trend;
  double mx = 0, my = 0;
  for (std::size_t i = 0; i < n; ++i) {
    mx += x[i] / static_cast<double>(n);
    my += y[i] / static_cast<double>(n);
  }
  double sxx = 0, sxy = 0;
  for (std::size_t i = 0; i < n; ++i) {
    sxx += (x[i] - mx) * (x[i] - mx);
    sxy += (x[i] - mx) * (y[i] - my);
  }
  if (!(sxx > 0)) return trend;
  trend.slope = sxy / sxx;
  double rss = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double e = y[i] - my - trend.slope * (x[i] - mx);
    rss += e * e;
  }
  const double dof = static_cast<double>(n - 2);
  trend.standard_error = std::sqrt(rss / dof / sxx);
  // With no scatter about the line the slope is still returned, but t and p keep their defaults; p
  // = 1 then does not mean a flat line.
  if (!(trend.standard_error > 0)) return trend;
  trend.t = trend.slope / trend.standard_error;
  // The complement computes the tail directly; 1 - cdf would lose its digits for a large t.
  trend.p = 2 * boost::math::cdf(boost::math::complement(
                    boost::math::students_t_distribution<double>(dof), std::abs(trend.t)));
  return trend;
}

}  // namespace swctt
