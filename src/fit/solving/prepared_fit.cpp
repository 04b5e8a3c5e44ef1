/*
 * Readies a fit inside the outcome, then runs it. prepare_fit has to come first: it settles the
 * data's axis, the cover slug, the weights and the stage choice, and refuses unusable input before
 * any solving. run_prepared_fit then reads the stage choice back from the same outcome and adds to
 * the warnings left there.
 */
#include "fit/solving/prepared_fit.h"

#include "fit/data/concentration_unit.h"
#include "fit/data/time_axis.h"
#include "fit/model/cover_tracer.h"
#include "state/error.h"
#include "state/shown_text.h"

namespace swctt {

namespace {

// A fit has something to fit: measured values, and weights that keep some.
void check_values(const MeasuredData& data, const Misfit& misfit, const ParameterSet& parameters) {
  for (const FreeParameter& p : parameters.parameters()) {
    // The cause, when the file has no column of B (a name the reader does not know).
    if (p.kind == ParameterKind::kRatek && !data.has_b) {
      throw Error("'" + p.name +
                  "' cannot be fitted without measured values of B: the reaction rate is read "
                  "from the product it makes" +
                  data.missing_column_hint(Tracer::kB));
    }
  }
  // An empty misfit has two causes, told apart below: the columns hold no values at all, or the
  // weights drop those there are.
  if (misfit.size() > 0) return;
  if (data.count(Tracer::kA) + data.count(Tracer::kB) + data.count(Tracer::kC) == 0) {
    std::vector<std::string> names;
    for (const Tracer tracer : kMeasuredTracers) {
      if (data.has(tracer)) names.emplace_back(tracer_name(tracer));
    }
    // Two names join as "A and B", three as "A, B and C".
    std::string columns = names.front();
    for (std::size_t i = 1; i < names.size(); ++i) {
      columns += (i + 1 == names.size() ? " and " : ", ") + names[i];
    }
    throw Error("measured data " + shown_name(data.name) + " holds no values: every cell of " +
                columns + " is blank");
  }
  throw Error("the weights leave no measured value to fit");
}

ParameterSet parameters_of(const FitSpec& spec, const DeckValues& base, const MeasuredData& data) {
  // The order matters: a background's default bound comes from the data first, so the bounds given
  // in the spec are applied last.
  ParameterSet parameters(spec.free, base);
  parameters.bound_backgrounds(data);
  parameters.set_bounds(spec.bounds);
  return parameters;
}

}  // namespace

PreparedFit prepare_fit(FitOutcome& outcome, const DeckValues& base) {
  const FitSpec& spec = outcome.spec;
  outcome.QPTOT = base.data_set.QPTOT;
  // Changes outcome.data in place, so it must precede the parameters, weights and misfit, which
  // are all built from that data.
  place_on_volumes(outcome.data, outcome.QPTOT);
  if (spec.cover_slug) {
    check_cover_slug(*spec.cover_slug, base);
    // Set before the misfit is built below, since the misfit is given outcome.cover.
    outcome.cover.slug = spec.cover_slug;
  }
  PreparedFit fit{parameters_of(spec, base, outcome.data),
                  Misfit(outcome.data, weights_for(spec.weights, outcome.data), outcome.cover)};
  outcome.weights = fit.misfit.weights();
  check_values(outcome.data, fit.misfit, fit.parameters);
  // Cleared, like the warnings below, so that preparing the same outcome again does not list
  // entries twice.
  outcome.free.clear();
  for (const FreeParameter& p : fit.parameters.parameters()) outcome.free.push_back(p.name);
  outcome.cover_stage = cover_stage_wanted(spec.stages, fit.parameters, fit.misfit);
  outcome.warnings.clear();
  if (const auto warning = concentration_unit_warning(base.data_set)) {
    outcome.warnings.push_back(*warning);
  }
  if (const auto warning = time_axis_warning(outcome.data, base))
    outcome.warnings.push_back(*warning);
  return fit;
}

void run_prepared_fit(FitOutcome& outcome, const PreparedFit& fit, ForwardModel& model,
                      FitSettings settings, const FitReporter& reporter, const StartReporter& done,
                      const StopSignal* stop) {
  // `settings` is a copy, so the caller's own settings keep their stage choice.
  settings.cover_stage = outcome.cover_stage;
  MultiStartResult starts =
      fit_from_starts(fit.parameters, fit.misfit, settings, outcome.spec.starts, outcome.spec.seed,
                      reporter, done, stop);
  // The best start has a fit whenever this is reached, because a failure of the first start is
  // thrown. Fit and run count are taken out before `starts` is moved from below; a single start
  // leaves outcome.starts untouched.
  outcome.fit = starts.starts[starts.best].fit;
  outcome.forward_runs = starts.forward_runs;
  if (starts.starts.size() > 1) outcome.starts = std::move(starts);
  run_start_and_fit(outcome, fit.parameters, model);
  // Judged only after run_start_and_fit, which runs the start whose response is read here.
  if (outcome.start_cover) {
    const TracerModel start(outcome.start_response(), outcome.start_adjustment, Tracer::kC);
    if (const auto warning = cover_level_warning(outcome.data, start, fit.parameters)) {
      outcome.warnings.push_back(*warning);
    }
  }
}

}  // namespace swctt
