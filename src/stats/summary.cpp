/*
 * Reduces a set of values to its mean, SD and percentiles. summarize sorts its own copy once,
 * leaving the caller's data as it was, and reads the percentiles from that copy.
 * quantile_of_sorted does not check the order, so other callers must sort first.
 */
#include "stats/summary.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "state/error.h"

namespace swctt {

double quantile_of_sorted(std::span<const double> sorted, double p) {
  if (sorted.empty()) throw Error("a quantile of no values was asked for");
  if (!(p >= 0 && p <= 1)) throw Error("a quantile outside 0 .. 1 was asked for");
  // Five values at p = 0.9 give h = 3.6: six tenths of the way from sorted[3] to sorted[4].
  const double h = static_cast<double>(sorted.size() - 1) * p;
  const auto below = static_cast<std::size_t>(std::floor(h));
  // At p = 1, or with a single value, there is no upper neighbour to interpolate towards.
  if (below + 1 >= sorted.size()) return sorted.back();
  return sorted[below] + (h - static_cast<double>(below)) * (sorted[below + 1] - sorted[below]);
}

double root_mean_square(double sum_of_squares, std::size_t count) {
  return count == 0 ? 0.0 : std::sqrt(sum_of_squares / static_cast<double>(count));
}

Summary summarize(std::span<const double> values) {
  if (values.size() < 2) throw Error("a summary needs at least two values");
  std::vector<double> sorted(values.begin(), values.end());
  // Must run before the sort, because NaN breaks the ordering std::sort requires.
  for (const double v : sorted) {
    if (!std::isfinite(v)) throw Error("a summary was asked of a value that is not finite");
  }
  std::sort(sorted.begin(), sorted.end());
  Summary s;
  s.count = sorted.size();
  const auto n = static_cast<double>(s.count);
  // Two passes: the mean, then the squares about it (no cancellation).
  double sum = 0;
  // Adding in sorted order makes the rounded mean independent of the order of the input.
  for (const double v : sorted) sum += v;
  s.mean = sum / n;
  double squares = 0;
  for (const double v : sorted) squares += (v - s.mean) * (v - s.mean);
  s.sd = std::sqrt(squares / (n - 1));
  for (std::size_t k = 0; k < kSummaryPercentiles.size(); ++k) {
    s.percentiles[k] = quantile_of_sorted(sorted, kSummaryPercentiles[k] / 100);
  }
  return s;
}

}  // namespace swctt
