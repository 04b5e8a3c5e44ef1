/*
 * Runs a fit job from a checked spec to its results: it runs the base deck, prepares the fit, fits
 * or only runs the start, then assesses uncertainty and scans. The outcome is filled in step by
 * step and later steps read what earlier ones left there, so their order matters. The caller's
 * hooks are called between the steps, and the helpers above turn the finished outcome into flat
 * arrays, warnings and a failure text.
 */
#include "fit/job/fit_job.h"

#include <cmath>
#include <limits>
#include <utility>

#include "fit/data/time_axis.h"
#include "fit/diagnostics/layer_sor.h"
#include "fit/model/forward_model.h"
#include "fit/model/model_curve.h"
#include "fit/outputs/field_report.h"
#include "fit/solving/prepared_fit.h"
#include "parallel/thread_pool.h"

namespace swctt {

namespace {

// Marks a missing entry, so that arrays keep one entry per row or draw and stay aligned.
constexpr double kBlank = std::numeric_limits<double>::quiet_NaN();

FittedCurves fitted_curves(const FitOutcome& outcome) {
  const MeasuredData& data = outcome.data;
  FittedCurves curves;
  for (const MeasuredPoint& p : data.points) {
    curves.volume.push_back(p.volume);
    // On a volume axis time stays empty, so it cannot be indexed alongside volume.
    if (data.axis != MeasuredAxis::kVolume) curves.time.push_back(p.time);
  }
  for (const Tracer tracer : kMeasuredTracers) {
    // The cover tracer's model is read only where the data have it.
    if (!data.has(tracer) || (tracer == Tracer::kC && !outcome.fitted_cover)) continue;
    const TracerModel model(outcome.fitted_response(), outcome.fitted_adjustment, tracer);
    FittedCurves::Curve& curve = curves.curves.emplace_back();
    curve.tracer = tracer;
    curve.weight = outcome.weights.of(tracer);
    for (std::size_t i = 0; i < data.points.size(); ++i) {
      const std::optional<double>& measured = data.value(i, tracer);
      const double fitted = model.at(data.points[i].volume);
      curve.measured.push_back(measured.value_or(kBlank));
      curve.fitted.push_back(fitted);
      // The residual is measured minus fitted, without the weight: 12 measured against 10 fitted
      // gives 2.
      curve.residual.push_back(measured ? *measured - fitted : kBlank);
    }
  }
  return curves;
}

// Needs result.ensemble to be set. Each draw adds one row as wide as names: with two free values
// and one input, the input of draw 3 (from 0) is at 3 * 3 + 2 = 11. A failed draw still takes its
// full row, with its free values blank but its inputs kept, so the row arithmetic holds.
MonteCarloDraws monte_carlo_draws(const UncertaintyResult& result) {
  const EnsembleRun& run = result.ensemble->all;
  MonteCarloDraws draws;
  draws.names = result.names;
  for (const UncertainValue& input : result.request.inputs) draws.names.push_back(input.name);
  draws.count = run.draws.size();
  for (const EnsembleDraw& draw : run.draws) {
    for (std::size_t j = 0; j < result.names.size(); ++j) {
      draws.values.push_back(draw.ok && j < draw.x.size() ? draw.x[j] : kBlank);
    }
    for (std::size_t k = 0; k < result.request.inputs.size(); ++k) {
      draws.values.push_back(k < draw.inputs.size() ? draw.inputs[k] : kBlank);
    }
    draws.converged.push_back(draw.ok);
    draws.cost.push_back(draw.ok ? draw.cost : kBlank);
  }
  return draws;
}

// Samples are copied whole, burn-in included; burn_in and thin are passed along for the reader to
// apply.
PosteriorChain posterior_chain(const PosteriorResult& posterior) {
  PosteriorChain chain;
  chain.names = posterior.names;
  chain.walkers = posterior.chain.walkers;
  chain.steps = posterior.chain.steps;
  chain.samples = posterior.chain.samples;
  chain.log_density = posterior.chain.log_density;
  chain.burn_in = posterior.diagnostics.burn_in;
  chain.thin = posterior.diagnostics.thin;
  return chain;
}

// Keeps the order of first appearance; an item repeated within `more` is also added just once,
// since each search covers what was already appended.
void add_once(std::vector<std::string>& list, const std::vector<std::string>& more) {
  for (const std::string& item : more) {
    bool known = false;
    for (const std::string& other : list) known = known || other == item;
    if (!known) list.push_back(item);
  }
}

// The first reason found wins: a refused uncertainty is reported ahead of the fit's own state, and
// undetermined data ahead of missing convergence.
std::optional<std::string> failure_of(const FitOutcome& outcome) {
  if (outcome.uncertainty && outcome.uncertainty->refused) {
    return "the uncertainty is refused: " + outcome.uncertainty->skipped;
  }
  if (!outcome.fit) return std::nullopt;
  if (!outcome.fit->undetermined.empty()) {
    return "the data determine nothing: " + outcome.fit->undetermined;
  }
  if (!outcome.fit->converged) return "the fit did not converge: " + outcome.fit->termination;
  return std::nullopt;
}

// The values of the distinct optima the other starts found.
std::vector<std::vector<double>> other_optima(const FitOutcome& outcome) {
  std::vector<std::vector<double>> optima;
  if (!outcome.starts) return optima;
  for (const std::size_t i : outcome.starts->alternatives) {
    optima.push_back(outcome.starts->starts[i].fit->x);
  }
  return optima;
}

}  // namespace

FitJobResult run_fit_job(const FitSpec& spec, const DeckValues& base, MeasuredData data,
                         const FitHooks& hooks) {
  check_fit_spec(spec);
  std::optional<ThreadPool> calling_thread;
  ThreadPool* pool = hooks.pool;
  // Without a caller's pool one of size 1 is made. The optional is declared outside this line so
  // that the pool lives until the job returns.
  if (pool == nullptr) pool = &calling_thread.emplace(1);

  FitJobResult job;
  FitOutcome& outcome = job.outcome;
  outcome.spec = spec;
  // Times need a production rate, and a deck without one does not run.
  check_production_rate(data, base.data_set.QPTOT);
  ForwardModel model;
  model.run_text(deck_text(base), spec.deck_name);
  // From here `data` is moved from; later steps must read outcome.data.
  outcome.data = std::move(data);
  const PreparedFit prepared = prepare_fit(outcome, base);
  if (spec.scan) job.grid = scan_grid(*spec.scan, static_cast<int>(base.layers.size()));
  const UncertaintyRequest uncertainty =
      uncertainty_request(spec.uncertainty, spec.seed, base, prepared.parameters);
  // The plan refers to this function's locals, so a hook must copy what it wants to keep after the
  // job.
  if (hooks.ready) hooks.ready({outcome, prepared.parameters, job.grid, uncertainty});

  if (spec.fitting) {
    FitSettings settings;
    settings.max_iterations = spec.max_iterations;
    settings.pool = pool;
    // One start shows its iterations; several, a line each as they end.
    run_prepared_fit(outcome, prepared, model, settings, hooks.reporter,
                     spec.starts > 1 ? hooks.start_done : StartReporter(), hooks.stop);
  } else {
    run_start_and_fit(outcome, prepared.parameters, model);
  }
  // Stops here, before the fitted hook and the uncertainty, if a signal came during the fit.
  check_stop(hooks.stop);

  if (spec.fitting) {
    if (hooks.fitted) hooks.fitted(outcome);
    if (outcome.fit) {
      outcome.layer_sors =
          check_layer_sors(spec.free, spec.bounds, outcome.fitted_deck, outcome.data,
                           prepared.misfit, *outcome.fit, model, pool);
    }
    if (uncertainty.any()) {
      outcome.uncertainty = assess_uncertainty(
          uncertainty, prepared.parameters, prepared.misfit, *outcome.fit, spec.max_iterations,
          {pool, hooks.stop, hooks.progress, hooks.draw_block, hooks.given_draws},
          other_optima(outcome));
      // A block run hands back only its draws: the return skips the curves, warnings, failure, the
      // assessed hook and the scan, and the moved-from block is not read again.
      if (hooks.draw_block) {
        job.block_draws = std::move(outcome.uncertainty->block);
        return job;
      }
    }
    check_stop(hooks.stop);
    job.curves = fitted_curves(outcome);
    job.warnings = fit_warnings(outcome);
    if (outcome.uncertainty) {
      const UncertaintyResult& result = *outcome.uncertainty;
      if (result.ensemble) job.draws = monte_carlo_draws(result);
      if (result.posterior) job.chain = posterior_chain(*result.posterior);
      // Added after the fit's own warnings, so a text that both lists hold appears once, in its
      // earlier place.
      add_once(job.warnings, result.warnings);
    }
    job.failure = failure_of(outcome);
    // job.scan is still empty when this hook runs.
    if (hooks.assessed) hooks.assessed(job);
  } else {
    job.warnings = outcome.warnings;
  }
  if (job.grid) {
    // Runs last because it takes the fitted deck and the fitted adjustment from the outcome.
    job.scan = run_scan(*job.grid, outcome.fitted_deck, base, prepared.misfit, *pool, hooks.stop,
                        outcome.fitted_adjustment);
  }
  return job;
}

}  // namespace swctt
