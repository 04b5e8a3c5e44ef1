#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fit/data/measured_data.h"
#include "fit/free_values/free_parameters.h"
#include "fit/job/fit_spec.h"
#include "fit/model/misfit.h"
#include "fit/solving/solver.h"
#include "fit/uncertainty/bootstrap.h"
#include "fit/uncertainty/ensemble.h"
#include "fit/uncertainty/posterior.h"
#include "fit/uncertainty/profile.h"
#include "fit/uncertainty/uncertain_inputs.h"
#include "state/stop_signal.h"

namespace swctt {

class Progress;
class ThreadPool;

/// What `--profile`, `--uncertain`, `--bootstrap` and `--posterior` ask for.
struct UncertaintyRequest {
  std::vector<std::size_t> profiled;  ///< free values whose profile interval is found
  std::vector<UncertainValue> inputs;
  bool bootstrap = false;
  NoiseModel noise = NoiseModel::kResiduals;
  std::size_t draws = 0;  ///< of each Monte Carlo loop; 0: none
  bool posterior = false;
  std::size_t walkers = 0, steps = 0;
  std::optional<double> sd_a, sd_b, sd_c;  ///< --residual-sd, concentration units
  std::uint64_t seed = 1;
  std::vector<std::string> warnings;  ///< about the request itself

  bool any() const { return !profiled.empty() || draws > 0 || posterior; }
};

/// The default number of draws of a Monte Carlo loop.
inline constexpr std::size_t kDefaultDraws = 200;

/// The request of `spec` (checked on its own by check_fit_spec) against
/// the base deck and the free values: the profile of every free value with
/// spec.profile, and of every SOR whenever a Monte Carlo loop or the
/// posterior is asked for; `seed` seeds every draw. Throws swctt::Error
/// (status 2) for an uncertain name that is not a deck value that can be
/// uncertain, a distribution outside its value's range, or walkers that
/// are odd or fewer than twice the values sampled.
UncertaintyRequest uncertainty_request(const UncertaintySpec& spec, std::uint64_t seed,
                                       const DeckValues& base, const ParameterSet& parameters);

/// The Monte Carlo loops: the one that varies every source asked for, and,
/// when there are several, one per source alone, for its share of each
/// value's variance.
struct EnsembleResult {
  EnsembleRun all;                   ///< every source at once
  std::vector<EnsembleRun> sources;  ///< each source alone (empty with one source)
  /// Per free value, per source (in the order of `sources`, or the one
  /// source), the share of the sum of the sources' variances.
  std::vector<std::vector<double>> shares;
  std::vector<std::string> source_labels;
};

/// Everything the uncertainty options found.
struct UncertaintyResult {
  UncertaintyRequest request;
  std::vector<std::string> names;   ///< the free values
  std::vector<FittedValue> linear;  ///< the fit's values with their linearised intervals
  double level = 0.95;              ///< of the linearised and profile intervals
  std::vector<ProfileInterval> profiles;
  /// The bootstrap's noise SD per tracer fitted, concentration units.
  std::vector<std::pair<Tracer, double>> noise_levels;
  std::optional<EnsembleResult> ensemble;
  std::optional<PosteriorResult> posterior;
  std::vector<std::string> warnings;  ///< the request's, the loops' and the chain's
  /// Other optima the draws were fitted from too, and the walkers started at.
  std::size_t other_optima = 0;
  std::string skipped;  ///< why nothing was run, when the fit gave nothing to run from
  /// The draws failed too often (more than kMostFailedDraws of a loop's):
  /// the uncertainty is refused, and `skipped` says why.
  bool refused = false;
  /// With UncertaintyContext::block: per loop (the loop of every source
  /// first, then each source alone), the block's draws.
  std::vector<std::vector<EnsembleDraw>> block;
};

/// The share of a Monte Carlo loop's draws that may fail: with more, the
/// others are no sample of the spread, and the uncertainty is refused.
inline constexpr double kMostFailedDraws = 0.1;

/// Where the uncertainty work runs and reports.
struct UncertaintyContext {
  ThreadPool* pool = nullptr;
  const StopSignal* stop = nullptr;
  Progress* progress = nullptr;  ///< none: no progress shown
  /// Set: only these draws of every Monte Carlo loop run, into
  /// UncertaintyResult::block; no profile, no summary, no posterior.
  std::optional<DrawRange> block;
  /// Set: every loop's draws as blocks of it ran them (per loop, in
  /// UncertaintyResult::block's order), taken in place of running them.
  const std::vector<std::vector<EnsembleDraw>>* given = nullptr;
};

/// Runs what `request` asks for about the fit `best` of `parameters` to
/// the data of `misfit`: the profiles, then the Monte Carlo loops, then the
/// posterior. `optima` are other distinct optima the starts found: every
/// draw is fitted from each of them too (the refit of least cost kept),
/// and the posterior's walkers start spread over them all. Nothing when
/// the fit did not converge or its data determine nothing (`skipped` says
/// which).
UncertaintyResult assess_uncertainty(const UncertaintyRequest& request,
                                     const ParameterSet& parameters, const Misfit& misfit,
                                     const FitResult& best, int max_iterations,
                                     const UncertaintyContext& context,
                                     const std::vector<std::vector<double>>& optima = {});

}  // namespace swctt
