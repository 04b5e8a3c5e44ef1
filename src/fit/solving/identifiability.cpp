/*
 * Turns a finished fit's covariance, intervals and cost into a correlation matrix, warnings in
 * words and two information criteria. The parts stand apart: without a full covariance the matrix
 * and the pair warnings are missing, but interval warnings and criteria can still appear.
 */
#include "fit/solving/identifiability.h"

#include <cmath>

#include "output/number_text.h"

namespace swctt {

Identifiability identifiability(const FitResult& fit) {
  Identifiability id;
  const std::size_t p = fit.values.size();
  for (const FittedValue& v : fit.values) id.names.push_back(v.parameter.name);
  if (fit.covariance.size() == p * p && p > 0) {
    id.correlation.assign(p, std::vector<double>(p, 0));
    for (std::size_t j = 0; j < p; ++j) {
      for (std::size_t k = 0; k < p; ++k) {
        const double scale = std::sqrt(fit.covariance[j * p + j] * fit.covariance[k * p + k]);
        // The covariance's two halves differ in their last digits; the mean
        // of the two keeps the matrix symmetric.
        const double c = (fit.covariance[j * p + k] + fit.covariance[k * p + j]) / 2;
        // A covariance of 3 with variances 4 and 9 gives 3 / 6 = 0.5. A value of zero variance
        // gets 0 against the others instead of a division by zero.
        id.correlation[j][k] = j == k ? 1 : scale > 0 ? c / scale : 0;
      }
    }
    for (std::size_t j = 0; j < p; ++j) {
      for (std::size_t k = j + 1; k < p; ++k) {
        const double r = id.correlation[j][k];
        if (std::abs(r) <= kHighCorrelation) continue;
        id.warnings.push_back(id.names[j] + " and " + id.names[k] +
                              " are correlated (r = " + significant_text(r, 3) +
                              "): the data hardly tell them apart; fix one, or fit a shared value");
      }
    }
  }
  for (const FittedValue& v : fit.values) {
    const double stretch = v.parameter.upper - v.parameter.lower;
    // An open bound makes the stretch infinite, so no share of it can be judged. With bounds 0 and
    // 10, an interval from 2 to 8 warns; one from 2 to 7, exactly half, does not.
    if (!v.standard_error || !std::isfinite(stretch) || !(v.high - v.low > stretch / 2)) continue;
    id.warnings.push_back("the interval of " + v.parameter.name + ", " +
                          interval_text(v.low, v.high) + ", spans more than half its bounds, " +
                          interval_text(v.parameter.lower, v.parameter.upper) +
                          ": the data determine it poorly");
  }
  const double n = static_cast<double>(fit.residuals);
  // The cost is half the sum of squares, hence the 2.
  const double rss = 2 * fit.cost;
  if (n > 0 && rss > 0) {
    const double k = static_cast<double>(p) + 1;
    const double fit_term = n * std::log(rss / n);
    id.aic = fit_term + 2 * k;
    id.bic = fit_term + k * std::log(n);
  }
  return id;
}

}  // namespace swctt
