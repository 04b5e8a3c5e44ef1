#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fit/free_values/free_parameters.h"
#include "fit/model/misfit.h"
#include "fit/solving/solver.h"
#include "fit/solving/staged_fit.h"
#include "state/stop_signal.h"

namespace swctt {

/// Where the starts of one free value are spread: its bounds, an open upper
/// end closed at 4 x the larger of its start and its lower bound.
struct StartRange {
  double low = 0, high = 0;
};

/// The start ranges of every free value. Throws swctt::Error (status 2)
/// naming the value for one whose range cannot be closed so (an open lower
/// bound; start and lower bound both 0 below an open upper end): give it
/// bounds.
std::vector<StartRange> start_ranges(const ParameterSet& parameters);

/// `count` starts of a fit: the parameters' own start first, then count - 1
/// points of a Latin hypercube over the start ranges. Each free value's
/// column is drawn from its own stream of `seed` (DrawStream::kFitStarts,
/// the value's index): a permutation of the count - 1 equal strata of its
/// range and a uniform point within each. Flow fractions of a point that
/// would leave the last layer less than 0.1 % of the total are scaled down
/// together until it has that. The same seed gives the same starts
/// everywhere.
std::vector<std::vector<double>> latin_hypercube_starts(const ParameterSet& parameters, int count,
                                                        std::uint64_t seed);

/// The fit from one start.
struct StartFit {
  std::vector<double> start;
  std::optional<FitResult> fit;  ///< none when it failed
  std::string failure;           ///< why, when it failed
};

/// The fits from several starts, and what they found.
struct MultiStartResult {
  std::vector<StartFit> starts;
  std::size_t best = 0;  ///< the start of the least cost
  /// Other starts that found distinct optima as good as the best (cost
  /// within 10 % of it), by cost: every one differs from the best and from
  /// each one before it in some value by more than the larger of the two
  /// standard errors.
  std::vector<std::size_t> alternatives;
  std::int64_t forward_runs = 0;  ///< of every start
};

/// Told of each start's fit, by its index, as soon as it is done.
using StartReporter = std::function<void(std::size_t, const StartFit&)>;

/// A cost within this factor of the best's makes an optimum an alternative.
inline constexpr double kAlternativeCost = 1.1;

/// Fits from each start of latin_hypercube_starts(parameters, count, seed)
/// by fit_in_stages, the starts side by side on settings.pool, each on its
/// own models; the results do not depend on the number of threads. With one
/// start, `reporter` sees the fit's course; with several it sees none of it
/// (their lines would interleave), and `done` is called with each start's
/// fit in the order of the starts, as soon as it and those before it are
/// done. A failure of the parameters' own start ends the whole as a single
/// fit's would; another start's is kept as its failure. A stop (`stop` set)
/// starts no further iteration and is thrown.
MultiStartResult fit_from_starts(const ParameterSet& parameters, const Misfit& misfit,
                                 const FitSettings& settings, int count, std::uint64_t seed,
                                 const FitReporter& reporter, const StartReporter& done = {},
                                 const StopSignal* stop = nullptr);

/// The alternatives among `starts` to the fit at `best` (see
/// MultiStartResult::alternatives): converged fits whose data determined
/// them.
std::vector<std::size_t> distinct_optima(const std::vector<StartFit>& starts, std::size_t best);

}  // namespace swctt
