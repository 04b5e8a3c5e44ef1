// The profile interval built from the threshold and the crossing search,
// checked by simulation: for a straight line it is the t interval exactly,
// and for an exponential decline (nonlinear in its rate) it covers the true
// rate as often as its level says, over 400 data sets of known truth.
#include <gtest/gtest.h>
#include <boost/math/tools/minima.hpp>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "stats/crossing.h"
#include "stats/profile_threshold.h"
#include "stats/random_draws.h"
#include "stats/student_t.h"

namespace swctt {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kLevel = 0.90;
constexpr int kDataSets = 400;
constexpr std::size_t kPoints = 20;
// 400 data sets at 90 %: the share covered has a standard deviation of 1.5 %.
constexpr double kCoverageTolerance = 3 * 0.015;

struct Interval {
  double low, high;
};

// The profile interval of a value whose profile misfit is `rss` (the other
// values fitted again inside it), with its minimum at `best`: the crossings of
// the threshold on either side, searched from steps of `step`.
Interval profile_interval(const std::function<double(double)>& rss, double best, double step) {
  const double threshold = profile_threshold(rss(best), kPoints, 2, kLevel);
  const auto excess = [&](double v) { return rss(v) - threshold; };
  CrossingSettings settings;
  settings.tolerance = 1e-9;
  const Crossing low = find_crossing(excess, best, excess(best), -step, -kInfinity, settings);
  const Crossing high = find_crossing(excess, best, excess(best), step, kInfinity, settings);
  EXPECT_EQ(low.outcome, Crossing::Outcome::kFound);
  EXPECT_EQ(high.outcome, Crossing::Outcome::kFound);
  return {low.x, high.x};
}

// Data set `set` of a known truth: kPoints values x_i = spacing i with
// y_i = curve(x_i) + sd x N(0, 1), from the set's own stream of run `run`.
struct DataSet {
  std::vector<double> x, y;
};
DataSet data_set(std::uint64_t run, int set, double spacing,
                 const std::function<double(double)>& curve, double sd) {
  RandomStream random(run, DrawStream::kTest, static_cast<std::uint64_t>(set));
  DataSet data;
  for (std::size_t i = 0; i < kPoints; ++i) {
    data.x.push_back(spacing * static_cast<double>(i));
    data.y.push_back(curve(data.x.back()) + sd * random.normal());
  }
  return data;
}

TEST(ProfileInterval, OfAStraightLineIsTheTInterval) {
  // y = 1 + 0.5 x + N(0, 1) at x = 0 .. 19. Profile of the slope b: the
  // intercept fitted again is mean(y - b x), and the interval is b^ -+ t s /
  // sqrt(Sxx) exactly.
  constexpr double kSlope = 0.5;
  int covered = 0;
  for (int set = 0; set < kDataSets; ++set) {
    const DataSet data = data_set(
        1, set, 1, [](double v) { return 1 + kSlope * v; }, 1);
    const std::vector<double>& x = data.x;
    const std::vector<double>& y = data.y;
    const auto rss = [&](double b) {
      double mean = 0;
      for (std::size_t i = 0; i < kPoints; ++i) mean += (y[i] - b * x[i]) / kPoints;
      double sum = 0;
      for (std::size_t i = 0; i < kPoints; ++i) sum += std::pow(y[i] - b * x[i] - mean, 2);
      return sum;
    };
    double mx = 0, my = 0;
    for (std::size_t i = 0; i < kPoints; ++i) {
      mx += x[i] / kPoints;
      my += y[i] / kPoints;
    }
    double sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < kPoints; ++i) {
      sxx += (x[i] - mx) * (x[i] - mx);
      sxy += (x[i] - mx) * (y[i] - my);
    }
    const double best = sxy / sxx;
    const double half =
        student_t_quantile(kLevel, kPoints - 2) * std::sqrt(rss(best) / (kPoints - 2) / sxx);
    const Interval interval = profile_interval(rss, best, 0.01);
    ASSERT_NEAR(interval.low, best - half, 1e-7 * half);
    ASSERT_NEAR(interval.high, best + half, 1e-7 * half);
    covered += interval.low <= kSlope && kSlope <= interval.high ? 1 : 0;
  }
  EXPECT_NEAR(covered / static_cast<double>(kDataSets), kLevel, kCoverageTolerance);
}

TEST(ProfileInterval, OfANonlinearRateCoversTheTruth) {
  // y = 10 exp(-0.3 x) + N(0, 0.5^2) at x = 0, 0.5, .. 9.5. Profile of the rate
  // k: the amplitude fitted again is sum y e / sum e^2, with e = exp(-k x).
  constexpr double kRate = 0.3;
  int covered = 0;
  for (int set = 0; set < kDataSets; ++set) {
    const DataSet data = data_set(
        2, set, 0.5, [](double v) { return 10 * std::exp(-kRate * v); }, 0.5);
    const std::vector<double>& x = data.x;
    const std::vector<double>& y = data.y;
    const auto rss = [&](double k) {
      double ye = 0, ee = 0;
      for (std::size_t i = 0; i < kPoints; ++i) {
        ye += y[i] * std::exp(-k * x[i]);
        ee += std::exp(-2 * k * x[i]);
      }
      const double amplitude = ye / ee;
      double sum = 0;
      for (std::size_t i = 0; i < kPoints; ++i)
        sum += std::pow(y[i] - amplitude * std::exp(-k * x[i]), 2);
      return sum;
    };
    const double best = boost::math::tools::brent_find_minima(rss, 0.01, 3.0, 50).first;
    const Interval interval = profile_interval(rss, best, 0.01);
    EXPECT_LT(interval.low, best);
    EXPECT_GT(interval.high, best);
    covered += interval.low <= kRate && kRate <= interval.high ? 1 : 0;
  }
  EXPECT_NEAR(covered / static_cast<double>(kDataSets), kLevel, kCoverageTolerance);
}

}  // namespace
}  // namespace swctt
