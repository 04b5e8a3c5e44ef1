#include "api/fit.h"

#include <utility>

#include "fit/forward_model.h"
#include "fit/staged_fit.h"

namespace swctt {

FitOutcome fit_data_set(const DeckValues& base, MeasuredData data, const FitOptions& options,
                        ThreadPool* pool) {
  FitOutcome outcome;
  outcome.options = options;
  ForwardModel model;
  // The base deck must run, as the command's reading of it does.
  model.run_text(deck_text(base), options.deck);
  ParameterSet parameters(options.free, base);
  for (const std::string& bounds : options.bounds) parameters.set_bounds(bounds);
  outcome.data = std::move(data);
  outcome.weights = parse_weights(options.weights, outcome.data);
  const Misfit misfit(outcome.data, outcome.weights);
  for (const FreeParameter& p : parameters.parameters()) outcome.free.push_back(p.name);

  const std::vector<double> start = parameters.start();
  outcome.start_deck = parameters.apply(start.data());
  FitSettings settings;
  settings.max_iterations = options.max_iterations;
  settings.pool = pool;
  outcome.fit = fit_in_stages(parameters, misfit, model, settings, FitReporter{});
  outcome.forward_runs = outcome.fit->forward_runs;
  outcome.fitted_deck = parameters.apply(outcome.fit->x.data());
  outcome.start_run = model.run(outcome.start_deck);
  outcome.fitted_run = model.run(outcome.fitted_deck);
  return outcome;
}

}  // namespace swctt
