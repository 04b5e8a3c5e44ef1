#pragma once

#include <functional>
#include <string>
#include <vector>

#include "fit/forward_model.h"
#include "fit/free_parameters.h"
#include "fit/misfit.h"
#include "fit/solver.h"

namespace swctt {

/// Where a fit tells what it does.
struct FitReporter {
  /// A line about the course of the fit (the start of a stage).
  std::function<void(const std::string& line)> note;
  /// Each solver iteration: its number, the cost, the names and values of that stage.
  std::function<void(int iteration, double cost, const std::vector<std::string>& names,
                     const std::vector<double>& x)>
      iteration;
};

/// Fits `parameters` to the data: when some per-layer values can be tied
/// (ParameterSet::tied), first the tied set, then the full set from its
/// result; otherwise in one go. Each stage refuses values the data cannot
/// determine before it starts (refuse_undetermined). The result is the last
/// stage's, with the iterations and forward runs of all stages, judged by
/// judge_fit (intervals within the bounds; data that determine nothing).
FitResult fit_in_stages(const ParameterSet& parameters, const Misfit& misfit, ForwardModel& model,
                        const FitSettings& settings, const FitReporter& reporter);

}  // namespace swctt
