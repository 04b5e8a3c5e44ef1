/*
 * Predicts how precisely a fit would determine the free values of one design, from model runs at
 * its guess. evaluate_design runs the design, samples the response without noise, scales the
 * residuals by the noise and passes their Jacobian to predict_precision. input_column adds the
 * derivatives by uncertain inputs, and its two wrappers only say how each input is written. A
 * design that runs but cannot give intervals returns with an undetermined prediction and its
 * reason, while one that cannot be run throws.
 */
#include "design/design_evaluation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "field/field_test.h"
#include "fit/free_values/deck_values.h"
#include "fit/free_values/free_parameters.h"
#include "fit/model/forward_model.h"
#include "fit/model/misfit.h"
#include "fit/model/problem.h"
#include "fit/solving/solver.h"
#include "output/number_text.h"
#include "parallel/thread_pool.h"
#include "state/error.h"
#include "state/list_items.h"

namespace swctt {

namespace {

// The derivative of the residuals by an input that `write` sets to a value
// (`value` in `deck`), by central differences with the fit's own step
// (one-sided where value - h would be negative).
template <class Write>
std::vector<double> input_column(const DeckValues& deck, double value, const Write& write,
                                 const Misfit& misfit, ForwardModel& model, ThreadPool* pool,
                                 std::int64_t& runs) {
  // The step scales with the value but never falls below that of 0.01, so an input of 0 still gets
  // a step above zero.
  const double h = FitProblem::kRelativeStep * std::max(std::abs(value), 0.01);
  // Each side has its own copy of the deck, so the two runs can go on at once without sharing
  // values.
  std::array<DeckValues, 2> sides{deck, deck};
  // `write` returns the value it stored, which may differ from the one asked for. The lower side
  // starts as the unchanged deck and stays so when value - h would be negative.
  std::array<double, 2> at{write(sides[0], value + h), value};
  if (value - h >= 0) at[1] = write(sides[1], value - h);
  // The span is the distance between the values used, not 2h. It is about h in the one-sided case,
  // and follows the rounding of a real.
  const double span = at[0] - at[1];
  std::array<std::vector<double>, 2> residuals;
  const auto side = [&](std::size_t k, ForwardModel& runner) {
    residuals[k].resize(misfit.size());
    misfit.residuals(runner.run(sides[k]), residuals[k].data());
  };
  // With several threads each side gets a model of its own and fills its own slot of residuals.
  // The caller's model is used only when the sides run one after the other.
  if (pool != nullptr && pool->threads() > 1) {
    std::array<ForwardModel, 2> models;
    pool->parallel_for(2, [&](std::size_t k) { side(k, models[k]); });
  } else {
    side(0, model);
    side(1, model);
  }
  // Both sides are run even in the one-sided case, so the count is always 2.
  runs += 2;
  std::vector<double> column(misfit.size());
  for (std::size_t i = 0; i < column.size(); ++i)
    column[i] = (residuals[0][i] - residuals[1][i]) / span;
  return column;
}

// PARTK's column: a real, so the step is what the real holds.
std::vector<double> partk_column(const DeckValues& deck, const Misfit& misfit, ForwardModel& model,
                                 ThreadPool* pool, std::int64_t& runs) {
  const auto write = [](DeckValues& d, double K) {
    d.data_set.PARTK = static_cast<float>(K);
    return static_cast<double>(d.data_set.PARTK);
  };
  return input_column(deck, deck.data_set.PARTK, write, misfit, model, pool, runs);
}

std::vector<double> drift_column(const DeckValues& deck, const Misfit& misfit, ForwardModel& model,
                                 ThreadPool* pool, std::int64_t& runs) {
  // The drift comes back as it was passed in, so its span is not corrected for rounding as PARTK's
  // is.
  const auto write = [](DeckValues& d, double drift) {
    set_field_drift(d, drift);
    return drift;
  };
  return input_column(deck, field_drift(deck), write, misfit, model, pool, runs);
}

}  // namespace

DesignEvaluation evaluate_design(const Design& design, const DesignAssumptions& assumptions,
                                 ForwardModel& model, ThreadPool* pool) {
  // The count is worked out and tested before the volumes are listed, so a very small sampling
  // interval is refused before it fills memory.
  const std::size_t samples = sample_count(design.sampling, planned_production(design.deck));
  if (samples > kMostSamples) {
    throw Error("the design takes " + std::to_string(samples) + " samples, more than " +
                std::to_string(kMostSamples));
  }
  DesignEvaluation e;
  // The free values are written back into the deck from the fit's start, so the run, the residuals
  // and the derivatives all belong to the same point.
  const ParameterSet parameters(list_items(assumptions.free), design.deck);
  const std::vector<double> start = parameters.start();
  e.design = design;
  e.design.deck = parameters.apply(start.data());
  // The deck model's through its text, so that a failure names the design,
  // not a fit; a field test's values run as they stand.
  e.run = e.design.deck.field ? model.run(e.design.deck)
                              : model.run_text(deck_text(e.design.deck), "the design");
  e.forward_runs = 1;
  e.simple = simple_beta(e.run);
  if (e.design.deck.field) {
    // The dispersion-free relation is of one rate in and one out, as the deck runs them.
    e.simple.relation.clear();
    e.simple.relation_sor_bias = std::numeric_limits<double>::quiet_NaN();
  }

  // The noise may depend on the height of the response, so the peaks are needed before the
  // standard deviations. A peak of 0 also keeps its tracer out of the samples.
  const double peak_a = response_peak(e.run, Tracer::kA);
  const double peak_b = response_peak(e.run, Tracer::kB);
  e.sd_a = assumptions.noise.sd(peak_a);
  e.sd_b = assumptions.noise.sd(peak_b);
  const std::vector<double> volumes =
      sample_volumes(design.sampling, planned_production(e.design.deck));
  e.samples = sampled_response(e.run, volumes, peak_a > 0, peak_b > 0);

  std::vector<std::string> names;
  for (const FreeParameter& p : parameters.parameters()) names.push_back(p.name);
  // Returns a copy of the evaluation with the prediction replaced. The run, the samples and the
  // simple BETA filled in so far are kept, so they can still be reported.
  const auto undetermined = [&](const std::string& why) {
    e.prediction = undetermined_prediction(names, start, why);
    e.prediction.measured_values = e.samples.count(Tracer::kA) + e.samples.count(Tracer::kB);
    return e;
  };

  // Residuals in units of their noise: the Jacobian's J^T J is then the
  // information of the samples.
  Weights weights;
  // With a standard deviation of 5 the weight is 0.2, so a residual of 5 counts as 1. A standard
  // deviation of 0 gives weight 0 and avoids a division by zero.
  weights.a = e.sd_a > 0 ? 1 / e.sd_a : 0;
  weights.b = e.sd_b > 0 ? 1 / e.sd_b : 0;
  const Misfit misfit(e.samples, weights);
  // Two free values need at least three measured ones: with two the fit could pass through them
  // exactly, leaving nothing to judge the scatter by.
  if (misfit.size() <= parameters.size()) {
    return undetermined("the samples give " + std::to_string(misfit.size()) +
                        " measured values for " + std::to_string(parameters.size()) +
                        " free values: the fit needs more values than it fits to give intervals");
  }
  FitProblem problem(parameters, misfit, model, pool);
  // The refusal is an answer about the design, not a failure of the job, so the exception is
  // turned into an undetermined prediction.
  try {
    refuse_undetermined(problem, start);
  } catch (const Error& error) {
    // The problem keeps its own count of runs, which is added once on either way out.
    e.forward_runs += problem.forward_runs();
    return undetermined(error.what());
  }
  // jacobian() is given bare pointers, so the buffers must be sized here: one residual per
  // measured value, and one derivative per measured value and free value.
  std::vector<double> residuals(misfit.size());
  std::vector<double> jacobian(misfit.size() * parameters.size());
  if (!problem.jacobian(start.data(), residuals.data(), jacobian.data())) {
    throw Error("the design cannot be run at its guess: " + problem.last_failure());
  }
  e.forward_runs += problem.forward_runs();
  // An input without an assumed distribution keeps an empty column and a standard deviation of 0,
  // which stands for a value known exactly.
  std::vector<double> column, drift;
  double partk_sd = 0, drift_sd = 0;
  if (assumptions.partk) {
    // The run count is passed by reference and grows by the two runs of the difference.
    column = partk_column(e.design.deck, misfit, model, pool, e.forward_runs);
    partk_sd = assumptions.partk->sd();
  }
  if (assumptions.drift) {
    drift = drift_column(e.design.deck, misfit, model, pool, e.forward_runs);
    drift_sd = assumptions.drift->sd();
  }
  e.prediction = predict_precision(names, start, jacobian, column, partk_sd, drift, drift_sd);
  // A SOR whose interval spans more than every value it may take is not
  // determined, whatever the first order says.
  for (std::size_t j = 0; j < parameters.size() && e.prediction.determined; ++j) {
    const FreeParameter& p = parameters.parameters()[j];
    const PredictedValue& v = e.prediction.values[j];
    // Only SOR values are tested. With bounds of 0 and 0.99 and 1.96 standard errors on each side,
    // an error of 0.3 spans about 1.18 and is refused, while 0.2 spans about 0.78 and stands.
    if (p.kind != ParameterKind::kSor || v.high - v.low < p.upper - p.lower) continue;
    const std::string half = significant_text(kNormal95 * v.standard_error, 3);
    return undetermined("the predicted 95 % interval of " + p.name + ", " +
                        significant_text(v.value, 6) + " -+ " + half +
                        ", is wider than the values the fit lets it take (" +
                        significant_text(p.lower, 6) + " .. " + significant_text(p.upper, 6) + ")");
  }
  return e;
}

}  // namespace swctt
