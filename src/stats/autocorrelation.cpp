/*
 * Estimates over how many steps a set of equally long series stays correlated. Each series is
 * first reduced to its deviations and their sum of squares. One loop over the lags then averages
 * the normalised products over the series and adds them to a running tau, stopping once the lag is
 * large enough compared with that tau.
 */
#include "stats/autocorrelation.h"

#include <algorithm>
#include <cmath>

#include "state/error.h"

namespace swctt {

AutocorrelationTime integrated_autocorrelation_time(const std::vector<std::vector<double>>& series,
                                                    double c) {
  if (series.empty()) throw Error("an autocorrelation time needs at least one series");
  const std::size_t n = series.front().size();
  if (n < 2) throw Error("an autocorrelation time needs series of at least two steps");
  for (const std::vector<double>& s : series) {
    if (s.size() != n) throw Error("an autocorrelation time needs series of one length");
  }
  // Negated so that a NaN is refused too.
  if (!(c > 0)) throw Error("an autocorrelation window needs c > 0");

  // Each series less its mean, and its sum of squares.
  std::vector<std::vector<double>> deviations;
  std::vector<double> squares;
  for (const std::vector<double>& s : series) {
    double sum = 0;
    for (const double v : s) sum += v;
    const double mean = sum / static_cast<double>(n);
    std::vector<double> d(n);
    double sq = 0;
    for (std::size_t i = 0; i < n; ++i) {
      d[i] = s[i] - mean;
      sq += d[i] * d[i];
    }
    deviations.push_back(std::move(d));
    squares.push_back(sq);
  }
  const auto walkers = static_cast<double>(series.size());
  // With n = 1000 and c = 5 at most 100 lags are searched. With n = 4 the quotient truncates to 0
  // and the max still gives one lag.
  const auto longest = std::max<std::size_t>(
      1, std::min(n - 1, static_cast<std::size_t>(static_cast<double>(n) * c /
                                                  kMinimumAutocorrelationTimes)));

  AutocorrelationTime result;
  double tau = 1;
  std::size_t lag = 1;
  for (; lag <= longest; ++lag) {
    double rho = 0;
    for (std::size_t w = 0; w < deviations.size(); ++w) {
      // The division below would be 0 / 0 here; a correlation of 1 adds 2 / walkers to tau at each
      // lag instead.
      if (squares[w] == 0) {
        rho += 1;
        continue;
      }
      const std::vector<double>& d = deviations[w];
      double sum = 0;
      for (std::size_t i = 0; i + lag < n; ++i) sum += d[i] * d[i + lag];
      rho += sum / squares[w];
    }
    tau += 2 * rho / walkers;
    if (static_cast<double>(lag) >= c * tau) {
      result.window_found = true;
      break;
    }
  }
  // A loop that ran out leaves lag at longest + 1, one more than the lags summed into tau.
  result.window = std::min(lag, longest);
  result.tau = tau;
  result.standard_error = tau * std::sqrt(2 * (2 * static_cast<double>(result.window) + 1) /
                                          (walkers * static_cast<double>(n)));
  return result;
}

}  // namespace swctt
