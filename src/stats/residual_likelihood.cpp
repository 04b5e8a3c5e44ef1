#include "stats/residual_likelihood.h"

#include <cmath>

#include "state/error.h"

namespace swctt {

double log_likelihood_given_sd(double rss, std::size_t n, double sd) {
  if (!(sd > 0)) throw Error("a residual likelihood needs a positive SD");
  return -rss / (2 * sd * sd) - static_cast<double>(n) * std::log(sd);
}

double log_likelihood_unknown_sd(double rss, std::size_t n) {
  if (!(rss > 0) || n == 0) {
    throw Error(
        "a residual likelihood with an unknown SD needs residuals and a positive sum of squares");
  }
  // The integral over sd of sd^-n exp(-rss / (2 sd^2)) / sd is
  // Gamma(n / 2) 2^(n / 2 - 1) rss^(-n / 2).
  return -0.5 * static_cast<double>(n) * std::log(rss);
}

}  // namespace swctt
