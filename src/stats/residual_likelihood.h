#pragma once

#include <cstddef>

namespace swctt {

/// The log-likelihood of n independent normal residuals of standard
/// deviation `sd` whose sum of squares is `rss`, less the constant
/// -(n / 2) ln(2 pi): -rss / (2 sd^2) - n ln sd. For a posterior in which a
/// tracer's residual SD is given.
double log_likelihood_given_sd(double rss, std::size_t n, double sd);

/// The same with the SD unknown, under Jeffreys' prior 1 / sd, integrated
/// out: -(n / 2) ln rss, less a constant that depends on n alone. For a
/// posterior in which a tracer's residual SD is estimated: each tracer's
/// term adds. Throws swctt::Error for rss <= 0 or n = 0.
double log_likelihood_unknown_sd(double rss, std::size_t n);

}  // namespace swctt
