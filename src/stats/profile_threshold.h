#pragma once

#include <cstddef>

namespace swctt {

/// The quantile of Fisher's F distribution with 1 and `dof` degrees of
/// freedom at probability `level` (0 < level < 1, dof > 0); the square of
/// Student's t quantile at (1 + level) / 2 with `dof` degrees of freedom.
double f1_quantile(double level, double dof);

/// The misfit bound of a profile interval of one value at confidence
/// `level`: rss_min (1 + F(1, n - p; level) / (n - p)), with n measured
/// values and p free values. Where the misfit with the other values fitted
/// again stays below it lies the interval. Throws swctt::Error unless n > p
/// and 0 < level < 1.
double profile_threshold(double rss_min, std::size_t n, std::size_t p, double level);

}  // namespace swctt
