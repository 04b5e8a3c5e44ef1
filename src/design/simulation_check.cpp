/*
 * Tests a predicted precision by making many noisy synthetic tests of the design, fitting each one
 * and comparing the spread of the fitted values with the predicted errors. check_by_simulation
 * gives each draw its own random stream and result slot, and simulated_test fills that slot with
 * fitted values or a reason for failure. The statistics are gathered only after all draws are
 * done, in draw order, so thread timing cannot affect them.
 */
#include "design/simulation_check.h"

#include <cmath>
#include <optional>

#include "field/field_test.h"
#include "fit/free_values/free_parameters.h"
#include "fit/model/forward_model.h"
#include "fit/model/misfit.h"
#include "fit/solving/staged_fit.h"
#include "state/error.h"
#include "state/list_items.h"
#include "stats/random_draws.h"
#include "stats/summary.h"

namespace swctt {

namespace {

// The outcome of one simulated test. An empty x marks a failed draw, and failure then says why.
struct Draw {
  std::optional<std::vector<double>> x;  ///< the fitted values, when the fit converged
  std::string failure;
  std::int64_t forward_runs = 0;
};

// A drift of the distribution, drawn again while it is negative (the
// normal truncated at 0, as the fit's uncertain drift is).
double drift_draw(const InputDistribution& drift, RandomStream& random) {
  // Bounds the loop for a distribution that lies wholly or almost wholly below 0, which could
  // otherwise be redrawn without end.
  constexpr int kMostRedraws = 1000;
  for (int i = 0; i < kMostRedraws; ++i) {
    const double value = drift.draw(random);
    if (value >= 0) return value;
  }
  throw Error("the drift's distribution " + drift.text() + " gives no drift of at least 0");
}

Draw simulated_test(const DesignEvaluation& design, const DesignAssumptions& assumptions,
                    RandomStream& random) {
  Draw draw;
  ForwardModel model;
  // A copy, so the drawn PARTK and drift affect only the synthetic response. The fit below starts
  // from the design's own deck and does not know the drawn values, which is how their uncertainty
  // enters the spread.
  DeckValues truth = design.design.deck;
  if (assumptions.partk) truth.data_set.PARTK = static_cast<float>(assumptions.partk->draw(random));
  if (assumptions.drift) set_field_drift(truth, drift_draw(*assumptions.drift, random));
  std::vector<double> volumes;
  for (const MeasuredPoint& p : design.samples.points) volumes.push_back(p.volume);
  // An Error from here on becomes this draw's failure and the other draws go on. The drift is
  // drawn before the try, so a distribution that yields no usable drift throws out of
  // simulated_test instead of counting as a failed fit.
  try {
    // With neither input uncertain the truth equals the design's deck, so its existing run serves
    // and no new simulation is needed.
    const DataSetResult& run =
        assumptions.partk || assumptions.drift ? model.run(truth) : design.run;
    ++draw.forward_runs;
    MeasuredData data = sampled_response(run, volumes, design.samples.has_a, design.samples.has_b);
    data.name = "simulated test";
    add_noise(data, design.sd_a, design.sd_b, random);
    WeightSpec weights;
    if (!assumptions.noise.percent) weights.kind = WeightSpec::Kind::kNone;
    const Misfit misfit(data, weights_for(weights, data));
    const ParameterSet parameters(list_items(assumptions.free), design.design.deck);
    FitSettings settings;
    const FitResult fit = fit_in_stages(parameters, misfit, model, settings, FitReporter{});
    draw.forward_runs += fit.forward_runs;
    if (fit.converged) {
      draw.x = fit.x;
    } else {
      draw.failure = fit.undetermined.empty() ? "the fit did not converge: " + fit.termination
                                              : "the data determine nothing: " + fit.undetermined;
    }
  } catch (const Error& error) {
    draw.failure = error.what();
  }
  return draw;
}

}  // namespace

SimulationCheck check_by_simulation(const DesignEvaluation& design,
                                    const DesignAssumptions& assumptions, std::size_t draws,
                                    std::uint64_t seed, ThreadPool* pool,
                                    const std::function<void()>& done, const StopSignal* stop) {
  // Sized before the draws start, so each one writes to its own element and the threads need no
  // lock.
  std::vector<Draw> results(draws);
  for_each_draw(pool, draws, seed, DrawStream::kDesignTests,
                [&](std::size_t i, RandomStream& random) {
                  check_stop(stop);
                  results[i] = simulated_test(design, assumptions, random);
                  if (done) done();
                });
  SimulationCheck check;
  check.draws = draws;
  check.seed = seed;
  const std::vector<PredictedValue>& predicted = design.prediction.values;
  std::vector<std::vector<double>> fitted(predicted.size());
  for (const Draw& draw : results) {
    check.forward_runs += draw.forward_runs;
    if (!draw.x) {
      // Only the first failure in draw order is kept, whichever thread finished first.
      if (check.failed++ == 0) check.first_failure = draw.failure;
      continue;
    }
    ++check.fitted;
    for (std::size_t j = 0; j < fitted.size(); ++j) fitted[j].push_back((*draw.x)[j]);
  }
  // A spread needs at least two fits. The counts and the first failure are still returned.
  if (check.fitted < 2) return check;
  for (std::size_t j = 0; j < predicted.size(); ++j) {
    const Summary summary = summarize(fitted[j]);
    CheckedValue v;
    v.name = predicted[j].name;
    v.truth = predicted[j].value;
    v.predicted_error = predicted[j].standard_error;
    v.simulated_sd = summary.sd;
    v.mean = summary.mean;
    v.ratio = v.simulated_sd / v.predicted_error;
    std::size_t within = 0;
    for (const double x : fitted[j]) {
      // The interval is centred on the truth, not on the fitted value, and its half-width is the
      // same for each fit.
      if (std::fabs(x - v.truth) <= kNormal95 * v.predicted_error) ++within;
    }
    v.within_interval = static_cast<double>(within) / static_cast<double>(fitted[j].size());
    // A ratio of 1.2 passes and 1.3 differs. The negated comparison also flags a NaN ratio, as 0 /
    // 0 gives.
    v.differs = !(std::fabs(v.ratio - 1) <= kCheckTolerance);
    check.values.push_back(v);
  }
  return check;
}

}  // namespace swctt
