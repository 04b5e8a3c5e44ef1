#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "stats/autocorrelation.h"
#include "stats/ensemble_sampler.h"

namespace swctt {

/// Below and above these mean acceptance fractions an ensemble sampler does
/// not explore its target well. The stretch move accepts about 0.81, 0.72
/// and 0.65 of its moves on a Gaussian of 1, 2 and 3 values (a healthy fit's
/// posterior), so the upper end is 0.9, not the 0.7 of samplers whose steps
/// are tuned: above it the walkers see a nearly flat density, one the data
/// hardly shape.
inline constexpr double kLowestAcceptance = 0.1;
inline constexpr double kHighestAcceptance = 0.9;

/// A sign that a chain does not represent its target; for the output and
/// the JSON, never printed here.
struct ChainWarning {
  enum class Kind {
    kLowAcceptance,   ///< the mean acceptance fraction is below kLowestAcceptance
    kHighAcceptance,  ///< ... above kHighestAcceptance
    kShortChain,      ///< the kept chain is shorter than kMinimumAutocorrelationTimes τ
  };
  Kind kind;
  std::string message;
};

/// How far a chain can be trusted, and which of its steps to keep.
struct ChainDiagnostics {
  /// τ of each value over the steps kept (in steps).
  std::vector<AutocorrelationTime> tau;
  std::size_t burn_in = 0;  ///< steps dropped from the start: 2 x the largest τ of the whole chain
  std::size_t thin = 1;  ///< keep every thin-th step after it: half the smallest τ kept, at least 1
  double acceptance_mean = 0, acceptance_min = 0, acceptance_max = 0;  ///< over the walkers
  std::vector<ChainWarning> warnings;
};

/// The diagnostics of `chain`, whose values are named `names` in the
/// warnings. τ is estimated on the whole chain to set the burn-in (at most
/// half the chain), then again on the steps after it, which set the thinning
/// and are checked against kMinimumAutocorrelationTimes. Throws
/// swctt::Error for a chain of fewer than 4 steps or names that do not match
/// its values.
ChainDiagnostics diagnose_chain(const EnsembleChain& chain, const std::vector<std::string>& names);

}  // namespace swctt
