/*
 * Turns the options of a design into a checked request and runs it. design_request copies the base
 * deck into a plan, lets set_guess and set_uncertain adjust that copy and the assumptions, then
 * adds sampling, grid axes and limits; conflicts found here throw an Error with the usage status.
 * run_design evaluates the plan as it stands, or searches the grid and evaluates its best design,
 * and can then check the chosen design by simulated tests. determines_sor reads the finished
 * outcome.
 */
#include "design/design.h"

#include <algorithm>
#include <cmath>

#include "field/field_test.h"
#include "fit/free_values/free_parameters.h"
#include "fit/model/forward_model.h"
#include "output/number_text.h"
#include "state/deck_quantities.h"
#include "state/error.h"
#include "state/list_items.h"
#include "state/progress.h"

namespace swctt {

namespace {

constexpr int kUsage = 2;

// The fit's upper bound of a SOR value: a guess above it is not where the fit starts.
constexpr double kHighestGuess = 0.99;

// Fills free_names and settles the guess of SOR, from --sor or else from the deck. It must run
// before set_uncertain, which looks in free_names to see whether DRIFT is fitted.
void set_guess(DesignRequest& request, const std::optional<double>& sor) {
  DeckValues& deck = request.plan.deck;
  const ParameterSet parameters(list_items(request.assumptions.free), deck);
  bool any = false;
  for (const FreeParameter& p : parameters.parameters()) {
    any = any || p.kind == ParameterKind::kSor;
    request.free_names.push_back(p.name);
  }
  if (!any) {
    throw Error("--free: the design is for SOR: name SOR (or a layer's SORn) among the free values",
                kUsage);
  }
  if (!sor) {
    // The deck's own: that of the first layer a SOR value sets.
    for (const FreeParameter& p : parameters.parameters()) {
      if (p.kind != ParameterKind::kSor) continue;
      // Layers count from 1, and a number below 1 is read as the first layer: layer 3 gives index
      // 2, layer 0 gives index 0.
      request.guess = deck.layers[static_cast<std::size_t>(std::max(p.layer, 1) - 1)].SOR;
      break;
    }
  } else {
    const ValueRange& range = find_layer_quantity("SOR")->range;
    if (!range.contains(*sor)) {
      throw Error("--sor: " + significant_text(*sor, 6) +
                      " is not a residual oil saturation: it must be in " + range.text(),
                  kUsage);
    }
    request.guess = *sor;
    // The given value is set for each free SOR value, so that the plan's deck and the guess agree;
    // the deck receives it rounded to float, while the guess keeps the double.
    for (const FreeParameter& p : parameters.parameters()) {
      if (p.kind == ParameterKind::kSor) set_value(p, static_cast<float>(*sor), deck, deck);
    }
  }
  // Applies to a guess from the deck as well as to one from --sor. A guess of exactly 0.99 passes.
  if (request.guess > kHighestGuess) {
    throw Error("--sor: " + significant_text(request.guess, 6) +
                    " is above the fit's bound of SOR, 0.99: the fit cannot start there",
                kUsage);
  }
}

bool frees(const DesignRequest& request, const char* name) {
  return std::find(request.free_names.begin(), request.free_names.end(), name) !=
         request.free_names.end();
}

void set_uncertain(DesignRequest& request, const std::optional<std::string>& text) {
  if (!text) return;
  DeckValues& deck = request.plan.deck;
  const std::string takes =
      deck.field ? "PARTK and DRIFT only (NAME=MEAN:SD)" : "PARTK only (PARTK=MEAN:SD)";
  for (const UncertainInput& input : parse_uncertain_inputs(*text)) {
    if (input.name == "DRIFT" && !deck.field) {
      throw Error("--uncertain: 'DRIFT': the drift is the field model's: give --schedule FILE",
                  kUsage);
    }
    if (input.name != "PARTK" && input.name != "DRIFT") {
      throw Error("--uncertain: '" + input.name + "': the design takes the uncertainty of " + takes,
                  kUsage);
    }
    // The mean is written into the deck below, so it must lie in the range of the quantity it
    // replaces. The spread is not checked here.
    const ValueRange range =
        input.name == "DRIFT" ? at_least(0) : find_data_set_quantity("PARTK")->range;
    if (!range.contains(input.distribution.mean())) {
      throw Error("--uncertain: " + input.name + "'s mean must be " + range.text(), kUsage);
    }
    if (input.name == "PARTK") {
      request.assumptions.partk = input.distribution;
      // The deck's own PARTK gives way to the mean, so the plan and the assumed distribution have
      // the same centre.
      deck.data_set.PARTK = static_cast<float>(input.distribution.mean());
      continue;
    }
    // A drift cannot be both a fitted value and an uncertain input. The name is compared exactly
    // with those that set_guess stored.
    if (frees(request, "DRIFT")) {
      throw Error("--uncertain: 'DRIFT': the drift is fitted ('DRIFT' is free)", kUsage);
    }
    // Caught only to put the option's name before the cause and to give the error the usage
    // status.
    try {
      set_field_drift(deck, input.distribution.mean());
    } catch (const Error& error) {
      throw Error("--uncertain: 'DRIFT': " + std::string(error.what()), kUsage);
    }
    request.assumptions.drift = input.distribution;
  }
}

}  // namespace

// Works on a copy, so the caller's base deck stays as it was. The order matters: the free values
// come before the uncertain inputs, and the deck is settled before the axes are checked against
// the plan.
DesignRequest design_request(const DeckValues& base, const DesignOptions& options) {
  DesignRequest request;
  request.deck_name = options.deck;
  if (base.field) request.schedule_name = base.field->schedule.name;
  request.plan.deck = base;
  request.plan.deck.data_set.MORE = 0;
  request.assumptions.free = options.free;
  request.assumptions.noise = parse_noise(options.noise);
  set_guess(request, options.sor);
  set_uncertain(request, options.uncertain);
  // An interval takes precedence: when both options are given, the number of samples is ignored.
  // With neither, the plan's sampling keeps its defaults.
  if (options.sample_every) {
    request.plan.sampling.every = *options.sample_every;
  } else if (options.samples) {
    request.plan.sampling.count = *options.samples;
  }
  for (const std::string& text : options.vary) request.axes.push_back(parse_vary(text));
  check_axes(request.axes);
  check_axes_fit_plan(request.plan, request.axes);
  // A varied drift is a known value at each grid point, which contradicts a drift that is fitted
  // or has a distribution. The message names being fitted first.
  const bool drift_varied =
      std::any_of(request.axes.begin(), request.axes.end(),
                  [](const DesignAxis& a) { return a.value == PlanValue::kDrift; });
  const bool drift_free = frees(request, "DRIFT");
  if (drift_varied && (drift_free || request.assumptions.drift)) {
    throw Error(std::string("--vary: DRIFT: the drift is ") +
                    (drift_free ? "fitted ('DRIFT' is free)" : "uncertain (--uncertain)") +
                    ": a grid of drifts is of a drift the fit takes as known",
                kUsage);
  }
  // When the grid varies the sampling, the plan's own count is not what its designs use, so the
  // limit below is applied only to fixed sampling.
  const bool sampling_varied =
      std::any_of(request.axes.begin(), request.axes.end(), [](const DesignAxis& a) {
        return a.value == PlanValue::kSamples || a.value == PlanValue::kSampleEvery;
      });
  const std::size_t samples = design_totals(request.plan).samples;
  if (!sampling_varied && samples > kMostSamples) {
    throw Error("the plan takes " + std::to_string(samples) + " samples, more than " +
                    std::to_string(kMostSamples) + ": sample less often",
                kUsage);
  }
  request.limits = parse_limits(options.limits);
  // Raised to 0 before the cast, since a negative number would wrap to a huge unsigned count. With
  // 0, run_design skips the simulated tests.
  request.check = static_cast<std::size_t>(std::max(options.check, 0));
  request.seed = options.seed;
  return request;
}

// Without axes the plan itself is the chosen design; with axes the choice can stay empty. A null
// progress is allowed: each use tests the pointer first.
DesignOutcome run_design(const DesignRequest& request, ThreadPool& pool, Progress* progress,
                         const StopSignal* stop) {
  DesignOutcome outcome;
  outcome.request = request;
  check_limits_met(request.plan, request.axes, request.limits);
  const auto advance = [&] {
    if (progress != nullptr) progress->advance();
  };
  ForwardModel model;
  if (request.axes.empty()) {
    outcome.chosen = evaluate_design(request.plan, request.assumptions, model, &pool);
  } else {
    if (progress != nullptr) progress->start("design search", grid_size(request.axes), "designs");
    outcome.grid = search_designs(request.plan, request.axes, request.limits, request.assumptions,
                                  &pool, advance, stop);
    if (progress != nullptr) progress->finish();
    // best is an optional index into designs. Without it no design is chosen, and the simulated
    // check is skipped too.
    if (outcome.grid->best) {
      const GridDesign& best = outcome.grid->designs[*outcome.grid->best];
      // The grid entry supplies only its axis values; the full evaluation is made anew from the
      // plan with those values put in.
      outcome.chosen = evaluate_design(grid_design(request.plan, request.axes, best.values),
                                       request.assumptions, model, &pool);
    }
  }
  // A stop that arrived during the evaluation ends the run here, before the simulated fits begin.
  check_stop(stop);
  // Simulated tests need a chosen design whose prediction is determined, as well as a count above
  // zero; otherwise outcome.check is left unset.
  if (outcome.chosen && outcome.chosen->prediction.determined && request.check > 0) {
    if (progress != nullptr) progress->start("simulated tests", request.check, "fits");
    outcome.check = check_by_simulation(*outcome.chosen, request.assumptions, request.check,
                                        request.seed, &pool, advance, stop);
    if (progress != nullptr) progress->finish();
  }
  return outcome;
}

bool determines_sor(const DesignOutcome& outcome) {
  // False both when no design was chosen and when the predicted error of SOR is infinite or not a
  // number.
  return outcome.chosen && std::isfinite(outcome.chosen->prediction.sor_error());
}

}  // namespace swctt
