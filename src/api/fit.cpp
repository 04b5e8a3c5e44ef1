#include "api/fit.h"

#include <utility>

#include "command/progress_meter.h"
#include "fit/data/time_axis.h"
#include "fit/model/forward_model.h"
#include "fit/solving/prepared_fit.h"
#include "fit/uncertainty/uncertainty.h"

namespace swctt {

FitOutcome fit_data_set(const DeckValues& base, MeasuredData data, const FitOptions& options,
                        ThreadPool* pool, ProgressMeter* progress, const StopSignal* stop) {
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
  // One start counts its iterations; several, the starts that ended.
  const bool several = options.starts > 1;
  if (progress != nullptr) {
    progress->start("fit",
                    static_cast<std::size_t>(several ? options.starts : options.max_iterations),
                    several ? "starts" : "iterations");
  }
  FitReporter reporter;
  reporter.iteration = [&](int iteration, double, const std::vector<std::string>&,
                           const std::vector<double>&) {
    check_stop(stop);
    if (progress != nullptr) progress->set(static_cast<std::size_t>(iteration));
  };
  StartReporter start_done;
  if (several && progress != nullptr) {
    start_done = [&](std::size_t, const StartFit&) { progress->advance(); };
  }
  run_prepared_fit(outcome, prepared, model, settings, reporter, start_done, stop);
  check_stop(stop);
  if (uncertainty.any()) {
    outcome.uncertainty =
        assess_uncertainty(uncertainty, prepared.parameters, prepared.misfit, *outcome.fit,
                           options.max_iterations, {pool, stop, progress});
  }
  return outcome;
}

}  // namespace swctt
