// The integrated autocorrelation time against AR(1) processes, whose τ is
// known, (1 + phi) / (1 - phi); its standard error against the spread of
// replicate estimates; a hand-worked series; chains too short to tell.
#include "stats/autocorrelation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "state/error.h"
#include "stats/random_draws.h"

namespace swctt {
namespace {

// `walkers` independent stationary AR(1) series x_t = phi x_(t-1) +
// sqrt(1 - phi^2) e_t of unit variance, from replicate `replicate`'s streams.
std::vector<std::vector<double>> ar1(double phi, std::size_t walkers, std::size_t steps,
                                     std::uint64_t replicate) {
  std::vector<std::vector<double>> series(walkers);
  for (std::size_t w = 0; w < walkers; ++w) {
    RandomStream random(replicate, DrawStream::kTest, w);
    double x = random.normal();
    for (std::size_t t = 0; t < steps; ++t) {
      series[w].push_back(x);
      x = phi * x + std::sqrt(1 - phi * phi) * random.normal();
    }
  }
  return series;
}

double ar1_tau(double phi) { return (1 + phi) / (1 - phi); }

TEST(Autocorrelation, RecoversTheTimeOfAnAr1Process) {
  for (const double phi : {0.0, 0.5, 0.9}) {
    SCOPED_TRACE(phi);
    const AutocorrelationTime t = integrated_autocorrelation_time(ar1(phi, 16, 20000, 1));
    EXPECT_TRUE(t.window_found);
    // The window is about c τ: far enough that the omitted tail phi^M is nothing.
    EXPECT_GE(static_cast<double>(t.window), 5 * t.tau - 1);
    EXPECT_NEAR(t.tau, ar1_tau(phi), 3 * t.standard_error);
    EXPECT_LT(t.standard_error, 0.05 * ar1_tau(phi));
  }
}

TEST(Autocorrelation, StandardErrorMatchesTheSpreadOfReplicates) {
  // 60 replicate ensembles of 4 series of 2000 steps at phi = 0.7 (τ = 5.67):
  // the spread of the estimates is what Sokal's formula says, and their mean
  // is τ within that spread over sqrt(60), give or take the windowed
  // estimate's own bias of about -τ (2M + 1) / N.
  constexpr int kReplicates = 60;
  const double tau = ar1_tau(0.7);
  double sum = 0, squares = 0, errors = 0;
  for (int r = 0; r < kReplicates; ++r) {
    const AutocorrelationTime t = integrated_autocorrelation_time(ar1(0.7, 4, 2000, 100 + r));
    sum += t.tau;
    squares += t.tau * t.tau;
    errors += t.standard_error;
  }
  const double mean = sum / kReplicates;
  const double spread = std::sqrt((squares - kReplicates * mean * mean) / (kReplicates - 1));
  const double claimed = errors / kReplicates;
  // The SD of 60 draws is itself uncertain by about 9 %.
  EXPECT_GT(spread / claimed, 0.7);
  EXPECT_LT(spread / claimed, 1.4);
  EXPECT_NEAR(mean, tau, 3 * spread / std::sqrt(kReplicates) + tau * 30 / 2000.0);
}

TEST(Autocorrelation, HandWorkedSeries) {
  // 1, 2, 3, 4, ... less the mean 2.5: sum d^2 = 5, lag 1: 0.75 - 0.25 +
  // 0.75 = 1.25, rho(1) = 0.25, τ(1) = 1.5. A window of 1 lag is all that
  // four steps allow.
  const AutocorrelationTime t = integrated_autocorrelation_time({{1, 2, 3, 4}, {4, 3, 2, 1}});
  EXPECT_DOUBLE_EQ(t.tau, 1.5);
  EXPECT_EQ(t.window, 1u);
  EXPECT_FALSE(t.window_found);
}

TEST(Autocorrelation, ChainsTooShortToTell) {
  // τ = 199 in 1000 steps: no window up to 1000 x 5 / 50 = 100 lags.
  const AutocorrelationTime slow = integrated_autocorrelation_time(ar1(0.99, 8, 1000, 2));
  EXPECT_FALSE(slow.window_found);
  EXPECT_EQ(slow.window, 100u);
  EXPECT_GT(slow.tau, 1000 / kMinimumAutocorrelationTimes);
  // Walkers that never move: correlated at every lag.
  const AutocorrelationTime stuck = integrated_autocorrelation_time(
      {std::vector<double>(500, 1.0), std::vector<double>(500, 2.0)});
  EXPECT_FALSE(stuck.window_found);
  EXPECT_DOUBLE_EQ(stuck.tau, 1 + 2 * 50);
}

TEST(Autocorrelation, RefusesSeriesItCannotUse) {
  EXPECT_THROW(integrated_autocorrelation_time({}), Error);
  EXPECT_THROW(integrated_autocorrelation_time({{1.0}}), Error);
  EXPECT_THROW(integrated_autocorrelation_time({{1, 2, 3}, {1, 2}}), Error);
  EXPECT_THROW(integrated_autocorrelation_time({{1, 2, 3}}, 0), Error);
}

}  // namespace
}  // namespace swctt
