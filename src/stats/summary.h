#pragma once

#include <array>
#include <cstddef>
#include <span>

namespace swctt {

/// The percentiles every summary gives, in percent.
inline constexpr std::array<double, 5> kSummaryPercentiles{5, 10, 50, 90, 95};

/// The quantile of `sorted` (ascending, at least one value) at probability p
/// in [0, 1], by linear interpolation between order statistics (Hyndman and
/// Fan's definition 7, the default of R and NumPy): with h = (n - 1) p, the
/// value x[floor h] + (h - floor h) (x[floor h + 1] - x[floor h]), counting
/// from 0. p = 0 and p = 1 give the smallest and the largest value.
double quantile_of_sorted(std::span<const double> sorted, double p);

/// The sum of the squares of `values`, added in order.
inline double sum_of_squares(std::span<const double> values) {
  double sum = 0;
  for (const double value : values) sum += value * value;
  return sum;
}

/// The root mean square of `count` values whose squares add up to
/// `sum_of_squares`; 0 for no values.
double root_mean_square(double sum_of_squares, std::size_t count);

/// The spread of a set of draws of one value.
struct Summary {
  std::size_t count = 0;
  double mean = 0;
  double sd = 0;  ///< the sample standard deviation (n - 1 in the denominator)
  std::array<double, kSummaryPercentiles.size()> percentiles{};  ///< at kSummaryPercentiles
};

/// The summary of `values` (in any order). Throws swctt::Error for fewer
/// than two values or a value that is not finite.
Summary summarize(std::span<const double> values);

}  // namespace swctt
