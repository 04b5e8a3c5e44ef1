/*
 * Runs the draws of a Monte Carlo loop and gathers their spread. For each draw, run_draw changes
 * the deck inputs or the data as the sources ask, then refits from the best fit and from the other
 * optima. run_draw_block spreads a range of draws over the pool, and join_draws counts the
 * failures and summarises the rest. Random streams are keyed by the draw's index in the whole
 * loop, so the way it is cut into blocks does not alter them.
 */
#include "fit/uncertainty/ensemble.h"

#include <optional>
#include <utility>

#include "fit/model/forward_model.h"
#include "fit/solving/refit.h"
#include "parallel/thread_pool.h"
#include "state/error.h"

namespace swctt {

namespace {

void run_draw(const EnsembleSetup& setup, const DrawSources& sources, std::size_t i,
              EnsembleDraw& draw) {
  RandomStream input_random(setup.seed, DrawStream::kUncertainInputs, i);
  for (std::size_t k = 0; k < setup.inputs.size(); ++k) {
    const UncertainValue& input = setup.inputs[k];
    const double value = draw_uncertain_value(input, input_random);
    // An input that is not varied still uses up its random numbers, so the inputs after it get the
    // same values in either case.
    draw.inputs.push_back(sources.inputs[k] ? value : input.deck_value);
  }
  // Owns the resampled data for the whole draw, since the reference below may point into it.
  std::optional<Misfit> resampled;
  if (sources.noise) {
    RandomStream noise_random(setup.seed, DrawStream::kBootstrap, i);
    resampled = setup.bootstrap->draw(noise_random);
  }
  const Misfit& misfit = resampled ? *resampled : *setup.misfit;
  const ParameterSet& parameters = *setup.parameters;
  const ParameterSet drawn =
      parameters.with_base(with_uncertain_values(parameters.base(), setup.inputs, draw.inputs));
  ForwardModel model;
  try {
    const FitResult fit = refit(drawn, misfit, setup.best, model, setup.max_iterations);
    draw.forward_runs += fit.forward_runs;
    draw.x = fit.x;
    draw.cost = fit.cost;
    draw.ok = fit.converged;
    if (!draw.ok) draw.failure = "the refit did not converge: " + fit.termination;
  } catch (const Error& error) {
    // With other optima to start from, the draw may still be fitted.
    if (setup.optima.empty()) throw;
    // ok stays false here, so the first converged refit from another optimum is taken whatever its
    // cost.
    draw.failure = error.what();
  }
  // Another optimum may fit this draw better: the draw keeps the best refit.
  for (std::size_t k = 0; k < setup.optima.size(); ++k) {
    FitResult other;
    try {
      other = refit(drawn, misfit, setup.optima[k], model, setup.max_iterations);
      draw.forward_runs += other.forward_runs;
    } catch (const Error&) {
      continue;
    }
    // If the kept cost is 4.0, a converged refit at 3.5 replaces it, while one at 4.0 does not: a
    // tie keeps the earlier optimum.
    if (!other.converged || (draw.ok && !(other.cost < draw.cost))) continue;
    draw.x = other.x;
    draw.cost = other.cost;
    draw.ok = true;
    draw.failure.clear();
    // Shifted by one, because 0 stands for the best fit.
    draw.optimum = k + 1;
  }
}

}  // namespace

std::vector<EnsembleDraw> run_draw_block(const EnsembleSetup& setup, const DrawSources& sources,
                                         DrawRange range) {
  if (sources.noise && setup.bootstrap == nullptr) {
    throw Error("a Monte Carlo loop that varies the data noise needs its bootstrap data");
  }
  std::vector<EnsembleDraw> draws(range.last - range.first);
  // Each index writes only its own element, so the order in which threads finish does not matter.
  // The stop check stands outside the try, so a stop is not recorded as a failed draw.
  for_each_index(setup.pool, draws.size(), [&](std::size_t k) {
    // A stop starts no further draw.
    check_stop(setup.stop);
    EnsembleDraw& draw = draws[k];
    try {
      // The index is that of the whole loop: element 3 of the block [100, 150) is draw 103.
      run_draw(setup, sources, range.first + k, draw);
    } catch (const Error& error) {
      draw.ok = false;
      draw.failure = error.what();
    }
    if (setup.draw_done) setup.draw_done();
  });
  return draws;
}

EnsembleRun run_draws(const EnsembleSetup& setup, const DrawSources& sources, std::size_t count) {
  return join_draws(sources, run_draw_block(setup, sources, {0, count}), setup.best.size());
}

EnsembleRun join_draws(const DrawSources& sources, std::vector<EnsembleDraw> draws,
                       std::size_t values_count) {
  EnsembleRun run;
  run.sources = sources;
  run.draws = std::move(draws);
  const std::size_t count = run.draws.size();
  std::vector<std::vector<double>> values(values_count);
  for (const EnsembleDraw& draw : run.draws) {
    if (!draw.ok) {
      ++run.failed;
      continue;
    }
    if (draw.optimum != 0) ++run.changed_optimum;
    // Needs at least values_count fitted values in every draw that is ok.
    for (std::size_t j = 0; j < values.size(); ++j) values[j].push_back(draw.x[j]);
  }
  // failed never exceeds count, so the unsigned difference cannot wrap.
  if (count - run.failed >= 2) {
    for (const std::vector<double>& v : values) run.summaries.push_back(summarize(v));
  }
  return run;
}

}  // namespace swctt
