/*
 * Builds a FitProblem for this one call and passes it to run_fit with an empty progress function,
 * so the result has values and cost but no covariance.
 */
#include "fit/solving/refit.h"

#include "fit/model/problem.h"

namespace swctt {

FitResult refit(const ParameterSet& parameters, const Misfit& misfit,
                const std::vector<double>& start, ForwardModel& model, int max_iterations,
                ThreadPool* pool) {
  FitProblem problem(parameters, misfit, model, pool);
  FitSettings settings;
  settings.max_iterations = max_iterations;
  settings.pool = pool;
  settings.standard_errors = false;
  return run_fit(problem, start, settings, ProgressFunction{});
}

}  // namespace swctt
