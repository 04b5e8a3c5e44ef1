// The likelihood with the residual SD integrated out under Jeffreys' prior,
// against the integral done numerically over the SD, and the likelihood of
// a given SD against its maximum at sd^2 = rss / n.
#include "stats/residual_likelihood.h"

#include <gtest/gtest.h>

#include <cmath>

#include "state/error.h"

namespace swctt {
namespace {

// log of the integral over sd of exp(log_likelihood_given_sd) / sd, by the
// midpoint rule in ln sd (where the integrand is smooth and 1 / sd is the
// measure's own), scaled by exp(-shift) to stay in range.
double integrated(double rss, std::size_t n, double shift) {
  constexpr int kPieces = 200000;
  const double lo = std::log(1e-4);
  const double hi = std::log(1e4);
  const double h = (hi - lo) / kPieces;
  double sum = 0;
  for (int i = 0; i < kPieces; ++i) {
    const double sd = std::exp(lo + (i + 0.5) * h);
    sum += std::exp(log_likelihood_given_sd(rss, n, sd) - shift);
  }
  return std::log(sum * h) + shift;
}

TEST(ResidualLikelihood, UnknownSdIsTheGivenSdIntegratedOut) {
  // Only differences count: the constant of n alone cancels.
  for (const std::size_t n : {3u, 20u, 100u}) {
    SCOPED_TRACE(n);
    const double shift = log_likelihood_given_sd(2.0, n, std::sqrt(2.0 / static_cast<double>(n)));
    for (const double rss : {0.5, 7.0, 40.0}) {
      SCOPED_TRACE(rss);
      EXPECT_NEAR(integrated(rss, n, shift) - integrated(2.0, n, shift),
                  log_likelihood_unknown_sd(rss, n) - log_likelihood_unknown_sd(2.0, n), 1e-6);
    }
  }
}

TEST(ResidualLikelihood, GivenSdPeaksWhereTheVarianceIsTheMeanSquare) {
  const double rss = 12;
  const std::size_t n = 30;
  const double peak = std::sqrt(rss / n);
  const double at_peak = log_likelihood_given_sd(rss, n, peak);
  EXPECT_LT(log_likelihood_given_sd(rss, n, peak * 1.01), at_peak);
  EXPECT_LT(log_likelihood_given_sd(rss, n, peak * 0.99), at_peak);
  // Doubling the SD costs -rss / 8 sd^2 + rss / 2 sd^2 - n ln 2 at the peak.
  EXPECT_NEAR(log_likelihood_given_sd(rss, n, 2 * peak) - at_peak,
              n * (0.5 - 0.125) - n * std::log(2.0), 1e-12);
  EXPECT_THROW(log_likelihood_given_sd(rss, n, 0), Error);
  EXPECT_THROW(log_likelihood_unknown_sd(0, n), Error);
  EXPECT_THROW(log_likelihood_unknown_sd(1, 0), Error);
}

}  // namespace
}  // namespace swctt
