#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fit/data/measured_data.h"
#include "fit/free_values/deck_values.h"
#include "fit/free_values/free_parameters.h"
#include "fit/job/fit_spec.h"
#include "fit/outputs/outcome.h"
#include "fit/solving/multi_start.h"
#include "fit/solving/scan.h"
#include "fit/solving/solver.h"
#include "fit/uncertainty/uncertainty.h"
#include "results/tracer.h"
#include "state/stop_signal.h"

namespace swctt {

class Progress;
class ThreadPool;
struct FitJobResult;

/// The job made ready: the spec checked against the deck and the data,
/// before any run of the fit. What a caller needs to open its files.
struct FitJobPlan {
  const FitOutcome& outcome;            ///< the data placed on volumes, the free values, weights
  const ParameterSet& parameters;       ///< the free values with their bounds and starts
  const std::optional<ScanGrid>& grid;  ///< the scan's, when asked for
  const UncertaintyRequest& uncertainty;
};

/// What the caller of a fit job hears of it, and where it runs.
struct FitHooks {
  ThreadPool* pool =
      nullptr;  ///< the difference steps, starts, draws, walkers, scan; none: this thread
  const StopSignal* stop = nullptr;  ///< set (a signal's number): the job ends at its next step
  Progress* progress = nullptr;      ///< the Monte Carlo loops and the sampler
  FitReporter reporter;              ///< one start: the solver's notes and iterations
  StartReporter start_done;          ///< several starts: each as it ends
  std::function<void(const FitJobPlan&)> ready;       ///< checked, before any run of the fit
  std::function<void(const FitOutcome&)> fitted;      ///< the fit done, before its uncertainty
  std::function<void(const FitJobResult&)> assessed;  ///< and its uncertainty, before the scan
  /// Set: the fit, then only these draws of its Monte Carlo loops, into
  /// FitJobResult::block_draws (UncertaintyContext::block).
  std::optional<DrawRange> draw_block;
  /// Set: the loops' draws as blocks ran them (UncertaintyContext::given).
  const std::vector<std::vector<EnsembleDraw>>* given_draws = nullptr;
};

/// The fit at the measured points, as arrays (one entry per row of the
/// measured data, in the data's order).
struct FittedCurves {
  std::vector<double> volume;  ///< cumulative produced volume, bbl
  std::vector<double> time;    ///< days since the production start; empty on a volume axis
  /// One tracer measured: A, B, then the cover tracer C.
  struct Curve {
    Tracer tracer = Tracer::kA;
    std::vector<double> measured;  ///< NaN where the cell is blank
    std::vector<double> fitted;    ///< the fitted model (the misfit's own values applied)
    std::vector<double> residual;  ///< measured - fitted, concentration units; NaN where blank
    double weight = 0;             ///< the residuals' factor in the misfit; 0: not fitted
  };
  std::vector<Curve> curves;
};

/// The draws of the Monte Carlo loop that varies every source, as arrays.
struct MonteCarloDraws {
  std::vector<std::string> names;  ///< the free values, then the uncertain inputs
  std::size_t count = 0;           ///< draws
  std::vector<double> values;      ///< [draw][name], flat; NaN for a draw that failed
  std::vector<bool> converged;     ///< per draw: its refit converged
  std::vector<double> cost;        ///< per draw: half its sum of squared residuals
};

/// The posterior's chain, as arrays.
struct PosteriorChain {
  std::vector<std::string> names;  ///< the free values, then the uncertain inputs
  std::size_t walkers = 0, steps = 0;
  std::vector<double> samples;      ///< [step][walker][name], flat
  std::vector<double> log_density;  ///< [step][walker]
  std::size_t burn_in = 0;          ///< steps left out of the summaries
  std::size_t thin = 1;             ///< every thin-th step after the burn-in kept
};

/// Everything a fit job finds: the outcome its files are written from,
/// the scan, and the arrays a library caller reads.
struct FitJobResult {
  FitOutcome outcome;  ///< fit_json(outcome), fit_csv(outcome), ...; outcome.uncertainty
  std::optional<ScanGrid> grid;
  std::vector<ScanPoint> scan;           ///< the scan's points, in grid order
  std::optional<FittedCurves> curves;    ///< at the fitted values; none without a fit
  std::optional<MonteCarloDraws> draws;  ///< with a Monte Carlo loop that ran
  std::optional<PosteriorChain> chain;   ///< with the posterior sampled
  /// Every warning of the job, once each: the deck's and the data's, the
  /// uncertainty's request, loops and chain.
  std::vector<std::string> warnings;
  /// Why the fit is not a result (exit status 3): "the uncertainty is
  /// refused: ...", "the data determine nothing: ...", "the fit did not
  /// converge: ..."; none when it is.
  std::optional<std::string> failure;
  /// With FitHooks::draw_block: per loop, the block's draws.
  std::vector<std::vector<EnsembleDraw>> block_draws;
};

/// The fit job that `swctt fit` and Python's fit() run: checks `spec`
/// (check_fit_spec) and then against the base data set `base` (the deck's
/// first; it must run) and the measured `data` (read with spec.reading);
/// places the data on volumes, fits from spec.starts starts, runs the
/// start and the fit, finds the uncertainty asked for, and runs the scan.
/// Throws swctt::Error: status 2 for a spec the deck or the data refuse,
/// 1 for data that cannot be fitted or a model run that fails, 128 +
/// signal when stopped. The result does not depend on the pool's size.
FitJobResult run_fit_job(const FitSpec& spec, const DeckValues& base, MeasuredData data,
                         const FitHooks& hooks = {});

}  // namespace swctt
