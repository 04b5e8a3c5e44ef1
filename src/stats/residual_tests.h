#pragma once

#include <cstddef>
#include <span>

namespace swctt {

/// The Wald-Wolfowitz runs test of a sequence's signs: a run is a stretch
/// of one sign; zeros are passed over. Residuals that a model describes
/// change sign often; too few runs mean stretches the model does not follow.
struct RunsTest {
  std::size_t positive = 0, negative = 0;
  std::size_t runs = 0;
  double expected = 0;   ///< 2 n+ n- / n + 1, the mean number of runs of random signs
  double z = 0;          ///< (runs - expected) / its SD under random signs; 0 when undefined
  double p_too_few = 1;  ///< one-sided P(as few runs or fewer), the normal approximation
};

/// The runs test of `values` (in order); with fewer than two of each sign
/// the test is undefined (z = 0, p = 1).
RunsTest runs_test(std::span<const double> values);

/// The lag-1 autocorrelation of `values` about their mean: sum of
/// (e_t - m)(e_t+1 - m) over the sum of (e_t - m)^2; 0 for fewer than two
/// values or no spread.
double lag1_autocorrelation(std::span<const double> values);

/// The one-sided p-value of a lag-1 autocorrelation `r1` of `n`
/// independent values being as large as it is: under independence r1 is
/// nearly normal with mean -1/n and variance 1/n, so z = (r1 + 1/n) sqrt(n);
/// 1 for fewer than two values.
double lag1_p_positive(double r1, std::size_t n);

/// The Durbin-Watson statistic: sum of (e_t - e_t-1)^2 over sum of e_t^2;
/// about 2 for independent values, towards 0 when neighbours agree; 2 for
/// fewer than two values or all zero.
double durbin_watson(std::span<const double> values);

/// The least-squares line of y against x, and the evidence of its slope.
struct Trend {
  double slope = 0;           ///< per unit of x
  double standard_error = 0;  ///< of the slope
  double t = 0;               ///< slope / its standard error; 0 when undefined
  double p = 1;               ///< two-sided, Student's t with n - 2 degrees of freedom
};

/// The trend of `y` against `x` (the same length); undefined (t = 0, p = 1)
/// for fewer than three points or no spread in x.
Trend linear_trend(std::span<const double> x, std::span<const double> y);

}  // namespace swctt
