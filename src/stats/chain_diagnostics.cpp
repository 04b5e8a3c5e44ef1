/*
 * Judges a sampled chain from its acceptance fractions and its autocorrelation times. The times
 * are computed twice: a first pass over all steps only sets how many to drop, and a second pass
 * over the rest gives the reported values. The smallest time of the second pass sets the thinning,
 * and the largest decides whether the chain is called short. Problems are returned as warnings,
 * while unusable input throws.
 */
#include "stats/chain_diagnostics.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "state/error.h"

namespace swctt {

namespace {

// Three significant digits, as the warnings give their figures.
std::string figure(double value) {
  char buffer[32];
  // to_chars writes no terminating null, so the string is built from the range up to end. A value
  // of 0.8149 gives 0.815.
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 3);
  return {buffer, end};
}

}  // namespace

ChainDiagnostics diagnose_chain(const EnsembleChain& chain, const std::vector<std::string>& names) {
  // The burn-in takes at most half the steps, so 4 steps leave at least 2, the fewest that
  // integrated_autocorrelation_time accepts.
  if (chain.steps < 4) throw Error("a chain's diagnostics need at least 4 steps");
  if (names.size() != chain.dimension) throw Error("a chain's diagnostics need a name per value");
  ChainDiagnostics diagnostics;

  const std::vector<double> fractions = chain.acceptance_fractions();
  double sum = 0;
  for (const double f : fractions) sum += f;
  diagnostics.acceptance_mean = sum / static_cast<double>(fractions.size());
  diagnostics.acceptance_min = *std::min_element(fractions.begin(), fractions.end());
  diagnostics.acceptance_max = *std::max_element(fractions.begin(), fractions.end());
  const bool low = diagnostics.acceptance_mean < kLowestAcceptance;
  if (low || diagnostics.acceptance_mean > kHighestAcceptance) {
    diagnostics.warnings.push_back(
        {low ? ChainWarning::Kind::kLowAcceptance : ChainWarning::Kind::kHighAcceptance,
         "the sampler accepted " + figure(diagnostics.acceptance_mean) + " of its moves (walkers " +
             figure(diagnostics.acceptance_min) + " .. " + figure(diagnostics.acceptance_max) +
             "), outside " + figure(kLowestAcceptance) + " .. " + figure(kHighestAcceptance) +
             ": the posterior is not well explored"});
  }

  double longest = 0;
  for (std::size_t j = 0; j < chain.dimension; ++j) {
    longest = std::max(longest, integrated_autocorrelation_time(chain.series(j)).tau);
  }
  // A longest time of 30.2 steps drops 61 of 1000 steps, but only 50 of 100, where the cap
  // applies.
  diagnostics.burn_in = std::min(static_cast<std::size_t>(std::ceil(2 * longest)), chain.steps / 2);

  const std::size_t kept = chain.steps - diagnostics.burn_in;
  double shortest = 0;
  std::size_t slowest = 0;
  for (std::size_t j = 0; j < chain.dimension; ++j) {
    diagnostics.tau.push_back(
        integrated_autocorrelation_time(chain.series(j, diagnostics.burn_in)));
    const double tau = diagnostics.tau.back().tau;
    if (j == 0 || tau < shortest) shortest = tau;
    // Index of the largest time so far. The entry for j is already stored, so the first pass
    // compares it with itself and leaves slowest at 0.
    if (tau > diagnostics.tau[slowest].tau) slowest = j;
  }
  // A shortest time of 9 steps keeps every 4th step; one below 2 would round down to 0, hence the
  // lower limit of 1.
  diagnostics.thin = std::max<std::size_t>(1, static_cast<std::size_t>(std::floor(shortest / 2)));

  const AutocorrelationTime& worst = diagnostics.tau[slowest];
  const double times = static_cast<double>(kept) / worst.tau;
  // Without a window tau is a lower bound and times an upper one, so the warning is given whatever
  // times is, and its text says "at most" and "at least".
  if (!worst.window_found || times < kMinimumAutocorrelationTimes) {
    diagnostics.warnings.push_back(
        {ChainWarning::Kind::kShortChain,
         "the chain after its burn-in is " + std::to_string(kept) + " steps, " +
             (worst.window_found ? "" : "at most ") + figure(times) + " autocorrelation times of " +
             names[slowest] + " (one is " + (worst.window_found ? "" : "at least ") +
             figure(worst.tau) + " steps), fewer than " + figure(kMinimumAutocorrelationTimes) +
             ": run more steps"});
  }
  return diagnostics;
}

}  // namespace swctt
