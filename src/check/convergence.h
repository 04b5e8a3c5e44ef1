#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "check/richardson.h"
#include "results/run_results.h"

namespace swctt {

class ThreadPool;

/// The step that a convergence run refines: every layer's XLMIX, or DT.
enum class RefinedStep : std::uint8_t { kXLMIX, kDT };

/// "XLMIX" or "DT".
const char* step_name(RefinedStep step);

/// A level of the convergence study: the data set run again with its XLMIX
/// or DT times 2^power (-2: a quarter, -1: half, 1: double, 2: four times).
struct ConvergenceRun {
  RefinedStep step = RefinedStep::kXLMIX;
  int power = 0;
  /// Why the level was not run (the storage check, the 250 cells, durations
  /// that would not stay whole steps), or how its run failed.
  std::optional<std::string> not_run;
  std::optional<float> calculated_beta, continued_beta;
  std::vector<std::string> warnings;  ///< the scheme's warnings of the level's run, by code
};

/// What the levels say about one BETA (calculated or continued).
struct BetaConvergence {
  RefinementEstimate xlmix, dt;
  std::optional<double> extrapolated;  ///< the deck's BETA less both errors
  std::optional<double> error;         ///< the discretisation error of the deck's BETA, both steps
};

/// The convergence study of a data set.
struct Convergence {
  std::vector<ConvergenceRun> runs;  ///< the levels considered, XLMIX's then DT's, finest first
  BetaConvergence calculated, continued;
};

/// Plans the levels of each data set that has a calculated BETA, runs them on
/// the pool (each in a run state of its own; the results do not depend on the
/// number of threads) and estimates orders and errors. None for a data set
/// without a BETA.
std::vector<std::optional<Convergence>> study_convergence(
    const std::vector<DataSetResult>& data_sets, ThreadPool& pool);

}  // namespace swctt
