#include "api/fit.h"

#include <utility>

#include "fit/data/time_axis.h"
#include "fit/model/forward_model.h"
#include "fit/solving/prepared_fit.h"
#include "fit/uncertainty/uncertainty.h"

namespace swctt {

FitOutcome fit_data_set(const DeckValues& base, MeasuredData data, const FitOptions& options,
                        ThreadPool* pool) {
  FitOutcome outcome;
  outcome.options = options;
  // Times need a production rate, and a deck without one does not run.
  check_production_rate(data, base.data_set.QPTOT);
  ForwardModel model;
  // The base deck must run, as the command's reading of it does.
  model.run_text(deck_text(base), options.deck);
  outcome.data = std::move(data);
  const PreparedFit prepared = prepare_fit(outcome, base);
  const UncertaintyRequest uncertainty =
      uncertainty_request(options, base, prepared.parameters, true);
  FitSettings settings;
  settings.max_iterations = options.max_iterations;
  settings.pool = pool;
  run_prepared_fit(outcome, prepared, model, settings, FitReporter{});
  if (uncertainty.any()) {
    outcome.uncertainty =
        assess_uncertainty(uncertainty, prepared.parameters, prepared.misfit, *outcome.fit,
                           options.max_iterations, {pool, nullptr, nullptr});
  }
  return outcome;
}

}  // namespace swctt
