#pragma once

#include <cstddef>
#include <vector>

namespace swctt {

/// A chain shorter than this many autocorrelation times is too short to
/// trust (its τ included).
inline constexpr double kMinimumAutocorrelationTimes = 50;

/// Sokal's window constant: the window is the first lag M with M >= c τ(M).
inline constexpr double kAutocorrelationWindow = 5;

/// The integrated autocorrelation time of a value's chain.
struct AutocorrelationTime {
  double tau = 1;             ///< τ(M) = 1 + 2 sum over t = 1..M of ρ(t), in steps
  std::size_t window = 0;     ///< M
  bool window_found = false;  ///< false: no lag up to the longest searched met M >= c τ(M)
  double standard_error = 0;  ///< τ sqrt(2 (2M + 1) / (walkers x steps)), Sokal's estimate
};

/// τ of an ensemble's chains of one value, one series per walker (all of
/// one length, at least 2 steps), as emcee estimates it: each series'
/// autocorrelation ρ(t) = sum_i d_i d_(i+t) / sum_i d_i^2 (d: the series
/// less its mean; the biased, always positive-definite estimate), the
/// walkers' ρ averaged, and τ(M) summed to the first window M >= c τ(M)
/// (Sokal; Goodman and Weare). Autocovariances are summed directly, lag by
/// lag, only as far as the window needs. The longest window searched is
/// N c / kMinimumAutocorrelationTimes lags (N the series' length): a
/// longer one would mean fewer than kMinimumAutocorrelationTimes τ in the
/// chain; then τ is that of the longest window, a lower bound, and
/// window_found is false. A series that never moves counts as correlated
/// at every lag. Throws swctt::Error for no series, series of unequal
/// lengths or fewer than 2 steps, or c <= 0.
AutocorrelationTime integrated_autocorrelation_time(const std::vector<std::vector<double>>& series,
                                                    double c = kAutocorrelationWindow);

}  // namespace swctt
