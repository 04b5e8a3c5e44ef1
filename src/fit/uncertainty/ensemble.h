#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fit/free_values/free_parameters.h"
#include "fit/model/misfit.h"
#include "fit/uncertainty/bootstrap.h"
#include "fit/uncertainty/uncertain_inputs.h"
#include "state/stop_signal.h"
#include "stats/summary.h"

namespace swctt {

class ThreadPool;

/// What the draws of one Monte Carlo loop vary.
struct DrawSources {
  std::string label;         ///< "all sources", "data noise", "PARTK"
  bool noise = false;        ///< each draw fits a bootstrap data set (else the measured data)
  std::vector<bool> inputs;  ///< per uncertain input: drawn (else the base deck's value)
};

/// One draw and its refit.
struct EnsembleDraw {
  std::vector<double> inputs;  ///< every uncertain input's value in this draw's deck
  std::vector<double> x;       ///< the fitted values
  bool ok = false;             ///< the refit converged
  double cost = 0;             ///< half its sum of squared residuals
  /// The optimum whose refit was kept: 0 the best fit, k the k-th other
  /// optimum of EnsembleSetup::optima.
  std::size_t optimum = 0;
  std::string failure;            ///< why it is not ok
  std::int64_t forward_runs = 0;  ///< of its refits
};

/// The draws of one loop, and the spread of the values of those whose
/// refit converged.
struct EnsembleRun {
  DrawSources sources;
  std::vector<EnsembleDraw> draws;
  std::vector<Summary> summaries;  ///< per free value; empty when fewer than 2 draws are ok
  std::size_t failed = 0;          ///< draws whose refit failed or did not converge
  /// Draws whose best refit came from another optimum than the best fit's.
  std::size_t changed_optimum = 0;
};

/// The draws [first, last) of a loop.
struct DrawRange {
  std::size_t first = 0, last = 0;
};

/// What every loop shares: the fit, its data and how to vary them.
struct EnsembleSetup {
  const ParameterSet* parameters = nullptr;
  const Misfit* misfit = nullptr;  ///< of the measured data
  std::vector<double> best;        ///< the fitted values: each refit starts there
  /// Other distinct optima the starts found: each draw is fitted again from
  /// every one of them too, and the refit of least cost is kept.
  std::vector<std::vector<double>> optima;
  const BootstrapData* bootstrap = nullptr;  ///< needed when a loop varies the noise
  std::vector<UncertainValue> inputs;
  std::uint64_t seed = 1;
  int max_iterations = 50;
  ThreadPool* pool = nullptr;  ///< runs the draws; none: this thread
  const StopSignal* stop = nullptr;
  std::function<void()> draw_done;  ///< called (from any thread) after each draw
};

/// `count` draws varying `sources`, each refitted from the best fit (and
/// from every other optimum, keeping the converged refit of least cost) on a
/// model of its own, on the pool. Draw i takes its noise from the stream
/// (seed, kBootstrap, i) and its inputs from (seed, kUncertainInputs, i),
/// every input drawn in order whether varied or not: draw i of a loop that
/// varies one source alone has that source's values of draw i of the loop
/// that varies all. The draws do not depend on the number of threads. When
/// `stop` is set no further draw starts, and the loop throws the stop.
EnsembleRun run_draws(const EnsembleSetup& setup, const DrawSources& sources, std::size_t count);

/// The draws `range` of the loop run_draws runs, each the same to the bit
/// as there: the loop's draws may run in blocks, anywhere, and be joined.
std::vector<EnsembleDraw> run_draw_block(const EnsembleSetup& setup, const DrawSources& sources,
                                         DrawRange range);

/// The loop of `draws` (draw 0 first) of `values` free values: its failed
/// draws and the spread of the values of the others, as run_draws gives it.
EnsembleRun join_draws(const DrawSources& sources, std::vector<EnsembleDraw> draws,
                       std::size_t values);

}  // namespace swctt
