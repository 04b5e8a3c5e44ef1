/*
 * Turns a best-fit sum of squares into the bound of a profile interval, with n - p passed to
 * f1_quantile as the degrees of freedom.
 */
#include "stats/profile_threshold.h"

#include <boost/math/distributions/fisher_f.hpp>

#include <cmath>

#include "state/error.h"

namespace swctt {

double f1_quantile(double level, double dof) {
  // The negated test also rejects NaN.
  if (!(level > 0 && level < 1)) throw Error("a confidence level must lie between 0 and 1");
  if (!(dof > 0) || !std::isfinite(dof))
    throw Error("an F quantile needs positive degrees of freedom");
  return boost::math::quantile(boost::math::fisher_f_distribution<double>(1, dof), level);
}

double profile_threshold(double rss_min, std::size_t n, std::size_t p, double level) {
  // Must precede the unsigned subtraction, which would wrap for n < p.
  if (n <= p) throw Error("a profile interval needs more measured values than free values");
  const auto dof = static_cast<double>(n - p);
  return rss_min * (1 + f1_quantile(level, dof) / dof);
}

}  // namespace swctt
