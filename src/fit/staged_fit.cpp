/*
 * Fits a parameter set to measured data in one solver run, or in two when tied() yields a coarser
 * set whose result then seeds the full fit. Each solver run goes through fit_stage, which builds
 * its own problem, checks that the data can determine the values, and only then iterates. The
 * judgement comes once, after the last stage, so a first stage's result is used only for its
 * values and its counters.
 */
#include "fit/staged_fit.h"

#include "fit/problem.h"
#include "fit/verdict.h"

namespace swctt {

namespace {

std::vector<std::string> names_of(const ParameterSet& parameters) {
  std::vector<std::string> names;
  for (const FreeParameter& p : parameters.parameters()) names.push_back(p.name);
  return names;
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ",") + name;
  return text;
}

FitResult fit_stage(const ParameterSet& parameters, const std::vector<double>& start,
                    const Misfit& misfit, ForwardModel& model, const FitSettings& settings,
                    const FitReporter& reporter) {
  FitProblem problem(parameters, misfit, model, settings.pool);
  refuse_undetermined(problem, start);
  const std::vector<std::string> names = names_of(parameters);
  FitResult result =
      run_fit(problem, start, settings, [&](int iteration, double cost, const std::vector<double>& x) {
        // An empty reporter callback is skipped, since calling an empty std::function throws.
        if (reporter.iteration) reporter.iteration(iteration, cost, names, x);
      });
  // Read after run_fit, from the same problem that the check above used, so the count takes in
  // both.
  result.forward_runs = problem.forward_runs();
  return result;
}

}  // namespace

FitResult fit_in_stages(const ParameterSet& parameters, const Misfit& misfit, ForwardModel& model,
                        const FitSettings& settings, const FitReporter& reporter) {
  const std::optional<ParameterSet> coarse = parameters.tied();
  if (!coarse) {
    FitResult result = fit_stage(parameters, parameters.start(), misfit, model, settings, reporter);
    judge_fit(result, misfit);
    return result;
  }
  std::int64_t check_runs = 0;
  {
    // The full set is checked before the first stage, so that values it
    // cannot tell apart are refused before any fitting.
    FitProblem problem(parameters, misfit, model, settings.pool);
    refuse_undetermined(problem, parameters.start());
    // The problem ends with this block, so its count is saved here; stage 2 checks again from its
    // own start.
    check_runs = problem.forward_runs();
  }
  if (reporter.note) {
    reporter.note("stage 1 of 2: one value for all layers: " + joined(names_of(*coarse)));
  }
  const FitResult first = fit_stage(*coarse, coarse->start(), misfit, model, settings, reporter);
  if (reporter.note) reporter.note("stage 2 of 2: " + joined(names_of(parameters)));
  FitResult result = fit_stage(parameters, parameters.start_from_tied(*coarse, first.x), misfit,
                               model, settings, reporter);
  // Only the counters are summed: 6 iterations tied and 4 full give 10, while cost and values stay
  // those of the second stage.
  result.iterations += first.iterations;
  result.forward_runs += first.forward_runs + check_runs;
  judge_fit(result, misfit);
  return result;
}

}  // namespace swctt
