/*
 * Measures how much a data set's BETA depends on its steps by running it again with XLMIX or DT
 * scaled by powers of two. study_convergence works in three stages: it plans the levels of each
 * complete data set, runs the feasible ones on the pool, then sorts them and estimates orders and
 * errors. The plan has to be finished before the runs start, because the tasks refer to runs by
 * index. A level that cannot run, or whose run fails, keeps its reason in not_run and adds no BETA
 * to the estimates.
 */
#include "check/convergence.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "cells/injection.h"
#include "cells/step_count.h"
#include "check/diagnostics.h"
#include "driver/data_set_steps.h"
#include "driver/driver.h"
#include "output/number_text.h"
#include "parallel/thread_pool.h"
#include "report/report.h"
#include "report/report_output.h"
#include "state/error.h"
#include "state/precision.h"

namespace swctt {

namespace {

// The step counts that make a data set's test: the slug's, the injection's,
// the soak's and production's, for a time step DT.
struct StepCounts {
  std::int32_t slug = 0, NINJ = 0, NSOAK = 0, NPROD = 0;
};

// Counts the steps on a scratch RunState, so no real run is touched. NINJ is stored in the state
// before slug_steps is called, since that function receives nothing but the state.
StepCounts step_counts(const DataSetInputs& inputs, float DT) {
  auto s = std::make_unique<RunState>();
  set_data_set_inputs(*s, inputs);
  s->DT = DT;
  StepCounts n;
  n.NINJ = phase_steps(*s, s->TFLOW, "injection");
  s->NINJ = n.NINJ;
  n.slug = slug_steps(*s);
  n.NSOAK = phase_steps(*s, s->TSOAK, "soak");
  n.NPROD = phase_steps(*s, s->TPROD, "production");
  return n;
}

// Why DT x 2^power cannot be a level of the study; none when it can.
std::optional<std::string> dt_obstacle(const DataSetResult& d, int power) {
  const float DT = to_real(std::ldexp(wide(d.inputs.DT), power));
  auto s = std::make_unique<RunState>();
  set_data_set_inputs(*s, d.inputs);
  s->DT = DT;
  // Refusal for storage is tested before the step counts, so that the message can name the
  // quotient that is too large.
  if (storage_refused(*s)) {
    return "TPROD / DT would be " + significant_text(static_cast<double>(d.inputs.TPROD) / DT, 5) +
           ", above the " + std::to_string(kSteps) + " steps of the step tables";
  }
  try {
    const StepCounts deck = step_counts(d.inputs, d.inputs.DT);
    const StepCounts level = step_counts(d.inputs, DT);
    // A level covers the same time as the deck when its count times 2^power equals the deck's
    // count. Halving DT turns 10 steps into 20, and 20 x 0.5 = 10 passes. Doubling it for 5 steps
    // cannot pass, as no whole count times 2 is 5. The comparison may be exact because scaling by
    // a power of two does not round these counts.
    const double scale = std::exp2(power);
    std::string changed;
    const auto compare = [&](const char* name, std::int32_t at_deck, std::int32_t at_level) {
      if (at_level * scale == at_deck) return;
      changed += changed.empty() ? name : std::string(", ") + name;
    };
    compare("TINJ", deck.slug, level.slug);
    compare("TFLOW", deck.NINJ, level.NINJ);
    compare("TSOAK", deck.NSOAK, level.NSOAK);
    compare("TPROD", deck.NPROD, level.NPROD);
    if (!changed.empty()) {
      return changed + " would not keep " +
             (changed.find(',') == std::string::npos ? "its" : "their") + " length in whole steps";
    }
  } catch (const Error& error) {
    return std::string(error.what());
  }
  return std::nullopt;
}

// Why XLMIX x 2^power cannot be a level: a front that would pass the edge.
std::optional<std::string> xlmix_obstacle(const DataSetResult& d, int power) {
  // Larger cells bring the front to a lower cell number, so coarsening needs no test. Refining
  // multiplies the number: a front at cell 70 goes to 140 at power -1, but to 280 at power -2,
  // beyond the 250 cells.
  if (power >= 0) return std::nullopt;
  for (std::size_t i = 0; i < d.layers.size(); ++i) {
    const double cells = std::ldexp(static_cast<double>(d.layers[i].front_cell), -power);
    if (cells >= kCells) {
      return "the tracer front, at cell " + std::to_string(d.layers[i].front_cell) + " of layer " +
             std::to_string(i + 1) + ", would reach about cell " + significant_text(cells, 4) +
             ", beyond the " + std::to_string(kCells) + " cells";
    }
  }
  return std::nullopt;
}

std::optional<std::string> obstacle(const DataSetResult& d, RefinedStep step, int power) {
  return step == RefinedStep::kDT ? dt_obstacle(d, power) : xlmix_obstacle(d, power);
}

// The levels of one step: halved twice when the model allows; where it
// does not, doubled for the third level, or twice doubled.
void plan_step(const DataSetResult& d, RefinedStep step, std::vector<ConvergenceRun>& runs) {
  // Records the level even when it is refused, so that the output can show why, and returns
  // whether it will be run.
  const auto level = [&](int power) {
    ConvergenceRun run;
    run.step = step;
    run.power = power;
    run.not_run = obstacle(d, step, power);
    runs.push_back(run);
    return !run.not_run;
  };
  // With the deck as power 0, the aim is three levels: -2, -1, 0 where both halvings fit; -1, 0, 1
  // where the second does not; 0, 1, 2 where not even the first does. If doubling is refused too,
  // fewer remain.
  if (level(-1)) {
    if (!level(-2)) level(1);
  } else if (level(1)) {
    level(2);
  }
}

// The data set's values with the step scaled by 2^power.
DeckValues scaled(const DataSetResult& d, RefinedStep step, int power) {
  DeckValues values = deck_values_of(d);
  if (step == RefinedStep::kDT) {
    values.data_set.DT = to_real(std::ldexp(wide(values.data_set.DT), power));
  } else {
    for (LayerInputs& layer : values.layers) {
      layer.XLMIX = to_real(std::ldexp(wide(layer.XLMIX), power));
    }
  }
  return values;
}

// Each call has its own state, report and collector and writes to its own `run`, which lets the
// pool execute several at once. An Error is kept in not_run and does not leave the function, so
// one failed level does not end the study.
void run_level(const DataSetResult& d, ConvergenceRun& run) {
  auto state = std::make_unique<RunState>();
  NullReportOutput discard;
  Report report(discard);
  ResultsCollector collector(false);
  RunOptions options;
  options.keep_steps = false;
  try {
    run_data_set(*state, scaled(d, run.step, run.power), report, collector, options);
  } catch (const Error& error) {
    run.not_run = std::string("failed: ") + error.what();
    return;
  }
  const DataSetResult& result = collector.data_sets().front();
  run.calculated_beta = result.calculated_beta;
  run.continued_beta = result.continued_beta;
  run.warnings = scheme_warning_codes(result);
}

// The estimates of one BETA from the deck's value and the runs.
BetaConvergence estimate(const std::vector<ConvergenceRun>& runs, std::optional<float> deck,
                         std::optional<float> ConvergenceRun::*beta) {
  BetaConvergence b;
  if (!deck) return b;
  // The member pointer selects which BETA is read. The deck's value enters as level 0, and runs
  // that lack this BETA are skipped.
  const auto along = [&](RefinedStep step) {
    std::vector<RefinedValue> levels{{0, *deck}};
    for (const ConvergenceRun& run : runs) {
      if (run.step == step && run.*beta) levels.push_back({run.power, *(run.*beta)});
    }
    return estimate_refinement(levels);
  };
  b.xlmix = along(RefinedStep::kXLMIX);
  b.dt = along(RefinedStep::kDT);
  // One known part is enough, and the other then counts as 0. With a deck BETA of 0.50 and parts
  // of 0.02 and 0.01, the error is 0.03 and the extrapolated BETA 0.47.
  if (b.xlmix.error || b.dt.error) {
    b.error = b.xlmix.error.value_or(0) + b.dt.error.value_or(0);
    b.extrapolated = *deck - *b.error;
  }
  return b;
}

}  // namespace

const char* step_name(RefinedStep step) { return step == RefinedStep::kDT ? "DT" : "XLMIX"; }

std::vector<std::optional<Convergence>> study_convergence(
    const std::vector<DataSetResult>& data_sets, ThreadPool& pool) {
  std::vector<std::optional<Convergence>> studies(data_sets.size());
  struct Task {
    std::size_t data_set, run;
  };
  // The runs of the data sets go into one flat list, so the pool can share them out across data
  // sets.
  std::vector<Task> tasks;
  for (std::size_t i = 0; i < data_sets.size(); ++i) {
    const DataSetResult& d = data_sets[i];
    if (!d.complete) continue;
    Convergence& c = studies[i].emplace();
    plan_step(d, RefinedStep::kXLMIX, c.runs);
    plan_step(d, RefinedStep::kDT, c.runs);
    for (std::size_t r = 0; r < c.runs.size(); ++r) {
      if (!c.runs[r].not_run) tasks.push_back({i, r});
    }
  }
  pool.parallel_for(tasks.size(), [&](std::size_t k) {
    run_level(data_sets[tasks[k].data_set], studies[tasks[k].data_set]->runs[tasks[k].run]);
  });
  for (std::size_t i = 0; i < data_sets.size(); ++i) {
    if (!studies[i]) continue;
    Convergence& c = *studies[i];
    // Sorting has to wait until the pool is done, because the tasks address runs by their position
    // in the plan. Enum order puts XLMIX before DT, and ascending power puts the finest level
    // first.
    std::sort(c.runs.begin(), c.runs.end(), [](const ConvergenceRun& a, const ConvergenceRun& b) {
      return a.step != b.step ? a.step < b.step : a.power < b.power;
    });
    c.calculated = estimate(c.runs, std::optional<float>(data_sets[i].calculated_beta),
                            &ConvergenceRun::calculated_beta);
    c.continued = estimate(c.runs, data_sets[i].continued_beta, &ConvergenceRun::continued_beta);
  }
  return studies;
}

}  // namespace swctt
