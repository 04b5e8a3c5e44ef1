#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fit/free_values/free_parameters.h"
#include "fit/job/fit_spec.h"
#include "fit/model/forward_model.h"
#include "fit/model/misfit.h"
#include "fit/solving/solver.h"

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

/// Whether the fit starts with the cover tracer's stage (FitSettings::
/// cover_stage): as `stages` says, all (one go) or cover then all; by
/// default whenever the misfit reads the cover tracer and a value of that
/// stage (cover_stage_values) is free. Throws swctt::Error (status 2)
/// naming the option for cover then all without measured values of the
/// cover tracer or a free value of its stage.
bool cover_stage_wanted(StageChoice stages, const ParameterSet& parameters, const Misfit& misfit);

/// The lines that name the stages of a fit of `parameters`, as the fit
/// notes them when it starts each; empty for a fit in one go.
std::vector<std::string> stage_lines(const ParameterSet& parameters, bool cover_stage);

/// Fits `parameters` to the data from `start` (one value per parameter,
/// pulled inside the bounds) in up to three stages: with
/// settings.cover_stage, first the values of the cover tracer's stage on
/// the cover tracer's residuals alone (the others held); when some
/// per-layer values can be tied (ParameterSet::tied), then the tied set;
/// last every free value on every residual. Each stage starts from where
/// the earlier ones left the values, and refuses values the data cannot
/// determine before it starts (refuse_undetermined); with several stages
/// the full set is checked before the first. The result is the last
/// stage's, with the iterations and forward runs of all stages and their
/// account, judged by judge_fit (intervals within the bounds; data that
/// determine nothing).
FitResult fit_in_stages(const ParameterSet& parameters, const std::vector<double>& start,
                        const Misfit& misfit, ForwardModel& model, const FitSettings& settings,
                        const FitReporter& reporter);

/// The same from the parameters' own start.
FitResult fit_in_stages(const ParameterSet& parameters, const Misfit& misfit, ForwardModel& model,
                        const FitSettings& settings, const FitReporter& reporter);

}  // namespace swctt
