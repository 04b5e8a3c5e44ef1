// Percentiles by linear interpolation between order statistics (definition 7
// of Hyndman and Fan), worked by hand on small samples, and the mean and SD.
#include "stats/summary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "state/error.h"

namespace swctt {
namespace {

TEST(Summary, PercentilesOfSmallSamples) {
  // h = (n - 1) p; the value x[floor h] + frac(h) (x[floor h + 1] - x[floor h]).
  // The rows agree with R's quantile(x, c(.05, .1, .5, .9, .95)).
  struct Case {
    int line;
    std::vector<double> values;
    std::array<double, 5> percentiles;  // P5, P10, P50, P90, P95
  };
  const Case cases[] = {
      // h = 0.15, 0.3, 1.5, 2.7, 2.85
      {__LINE__, {3, 1, 4, 2}, {1.15, 1.3, 2.5, 3.7, 3.85}},
      // h = 0.2, 0.4, 2, 3.6, 3.8
      {__LINE__, {50, 10, 40, 20, 30}, {12, 14, 30, 46, 48}},
      // h = 0.05, 0.1, 0.5, 0.9, 0.95
      {__LINE__, {1, 0}, {0.05, 0.1, 0.5, 0.9, 0.95}},
      // ties: h = 1.5 lies between two 1s; h = 2.7 between 1 and 5
      {__LINE__, {1, 5, 1, 1}, {1, 1, 1, 3.8, 4.4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Summary s = summarize(c.values);
    EXPECT_EQ(s.count, c.values.size());
    for (std::size_t k = 0; k < kSummaryPercentiles.size(); ++k) {
      EXPECT_NEAR(s.percentiles[k], c.percentiles[k], 1e-12) << "P" << kSummaryPercentiles[k];
    }
  }
}

TEST(Summary, MeanAndSampleStandardDeviation) {
  const std::vector<double> values{3, 1, 4, 2};
  const Summary s = summarize(values);
  EXPECT_DOUBLE_EQ(s.mean, 2.5);
  // squares about the mean 2.25 + 0.25 + 0.25 + 2.25 = 5, over n - 1 = 3
  EXPECT_DOUBLE_EQ(s.sd, std::sqrt(5.0 / 3));
  // Far from 0 the squares are taken about the mean, without cancellation.
  const Summary shifted = summarize(std::vector<double>{1e9 + 3, 1e9 + 1, 1e9 + 4, 1e9 + 2});
  EXPECT_NEAR(shifted.sd, std::sqrt(5.0 / 3), 1e-6);
}

TEST(Summary, QuantileEndsAndRefusals) {
  const std::vector<double> sorted{1, 2, 4};
  EXPECT_EQ(quantile_of_sorted(sorted, 0), 1);
  EXPECT_EQ(quantile_of_sorted(sorted, 1), 4);
  EXPECT_EQ(quantile_of_sorted(sorted, 0.75), 3);
  EXPECT_EQ(quantile_of_sorted(std::vector<double>{7}, 0.3), 7);
  EXPECT_THROW(quantile_of_sorted(std::vector<double>{}, 0.5), Error);
  EXPECT_THROW(quantile_of_sorted(sorted, 1.5), Error);
  EXPECT_THROW(summarize(std::vector<double>{1}), Error);
  EXPECT_THROW(summarize(std::vector<double>{1, NAN}), Error);
}

}  // namespace
}  // namespace swctt
