#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fit/free_values/free_parameters.h"
#include "fit/model/misfit.h"
#include "fit/solving/solver.h"
#include "fit/uncertainty/uncertain_inputs.h"
#include "state/stop_signal.h"
#include "stats/chain_diagnostics.h"
#include "stats/ensemble_sampler.h"
#include "stats/summary.h"

namespace swctt {

class ThreadPool;

/// How the posterior is sampled.
struct PosteriorSettings {
  std::size_t walkers = 32;
  std::size_t steps = 3000;
  std::uint64_t seed = 1;
  /// Per tracer, the SD of a measured value in concentration units when it
  /// is known; none: estimated (integrated out under Jeffreys' prior).
  std::optional<double> sd_a, sd_b, sd_c;

  /// The SD given for `tracer`, if any.
  const std::optional<double>& sd(Tracer tracer) const {
    return tracer == Tracer::kA ? sd_a : tracer == Tracer::kB ? sd_b : sd_c;
  }
  int max_iterations = 50;  ///< of the refits that place the walkers
  /// Other optima the walkers start at too: walker w starts from optimum
  /// w mod (1 + their count), 0 the best fit.
  std::vector<std::vector<double>> optima;
  ThreadPool* pool = nullptr;  ///< runs the walkers' moves; none: this thread
  const StopSignal* stop = nullptr;
  std::function<void(std::size_t steps_done)> progress;  ///< on this thread, after each step
};

/// A sample of the posterior of the free values and the uncertain inputs.
struct PosteriorResult {
  std::vector<std::string> names;  ///< the free values, then the uncertain inputs
  std::size_t walkers = 0, steps = 0;
  EnsembleChain chain;
  ChainDiagnostics diagnostics;    ///< burn-in, thinning, autocorrelation times, warnings
  std::size_t kept = 0;            ///< samples after the burn-in, thinned, of all walkers
  std::vector<Summary> summaries;  ///< per name, of the kept samples
  /// Per tracer fitted, "estimated" or the SD given (concentration units).
  std::vector<std::pair<Tracer, std::optional<double>>> residual_sd;
};

/// Samples the posterior of the free values of `parameters` and the values
/// of `inputs` given the data of `misfit`: flat priors within the free
/// values' bounds, each input's distribution (truncated to its physical
/// range) as its prior, and per tracer normal residuals of one SD, given
/// or integrated out under Jeffreys' prior. The sampler is Goodman and
/// Weare's ensemble sampler (run_ensemble), each walker on a model of its
/// own. Walker w starts from its own stream (kWalkerStart, w): the inputs
/// drawn from their priors, the free values fitted to them (from `best`,
/// or from the other optimum it is given) and spread by their standard
/// errors. Burn-in and thinning come from
/// the autocorrelation times (diagnose_chain). The chain does not depend
/// on the number of threads. Throws swctt::Error when a walker finds no
/// start or the stop is set.
PosteriorResult sample_posterior(const ParameterSet& parameters, const Misfit& misfit,
                                 const FitResult& best, const std::vector<UncertainValue>& inputs,
                                 const PosteriorSettings& settings);

}  // namespace swctt
