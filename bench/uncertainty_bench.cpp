// The uncertainty of the guide's validation case (docs/fit-example-base.dat
// and -measured.csv, 300 production steps), as `swctt fit --uncertain
// PARTK=4:0.3 --bootstrap 200` finds it, and with --posterior (32 walkers x
// 3000 steps) instead of the bootstrap: on one thread and on every core, side
// by side. Goal: the first well under 10 s on every core of the machine.
// And the field model guide's case (docs/field-model-*, SOR and DISPERSIVITY
// free) with the same bootstrap on the field model, on every core; goal:
// under 10 s. Counter: the SD of SOR found, the same on any number of threads.
// And the drift's validation case (examples/drift_test.*, its field run at
// SOR 0.2 sampled with 2 % noise, seed 1), fitted from SOR 0.1 and no drift
// with SOR,RATEK,DRIFT free and a bootstrap of 100, on every core; goal:
// under 60 s. Counters: the seconds of the fit and of the bootstrap, and
// the forward runs of the fit and of a draw's refit.
#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "api/deck.h"
#include "api/fit.h"
#include "field/field_test.h"
#include "fit/data/schedule_volumes.h"
#include "fit/data/time_axis.h"
#include "fit/model/forward_model.h"
#include "parallel/thread_pool.h"
#include "state/list_items.h"
#include "support/field_decks.h"

namespace swctt {
namespace {

// A case: its base deck and measured data in docs/, and for the field model
// its schedule and free values.
struct Case {
  const char* deck = "fit-example-base.dat";
  const char* data = "fit-example-measured.csv";
  const char* schedule = nullptr;
  const char* free = nullptr;
};

void run_case(benchmark::State& state, bool posterior, const Case& c = {}) {
  const std::string dir = std::string(SWCTT_SOURCE_DIR) + "/docs/";
  ForwardModel model;
  DeckValues base = read_base_deck(dir + c.deck, model);
  MeasuredData data = read_measured_file(dir + c.data);
  FitSpec asked;
  asked.deck_name = dir + c.deck;
  if (c.schedule) {
    const Schedule schedule = read_schedule_file(dir + c.schedule);
    place_on_volumes(data, schedule_volumes(schedule));
    base = with_schedule(base, schedule);
    asked.schedule_name = dir + c.schedule;
  }
  if (c.free) asked.free = list_items(c.free);
  asked.uncertainty.uncertain = parse_uncertain_inputs("PARTK=4:0.3");
  if (posterior) {
    asked.uncertainty.posterior = true;
  } else {
    asked.uncertainty.bootstrap = true;
    asked.uncertainty.bootstrap_count = 200;
  }
  const auto threads = static_cast<unsigned>(
      state.range(0) > 0 ? state.range(0) : std::thread::hardware_concurrency());
  ThreadPool pool(threads);
  double sd = 0;
  for (auto _ : state) {
    FitHooks hooks;
    hooks.pool = &pool;
    const FitJobResult job = fit_data_set(asked, base, data, hooks);
    const UncertaintyResult& u = *job.outcome.uncertainty;
    sd = posterior ? u.posterior->summaries.at(0).sd : u.ensemble->all.summaries.at(0).sd;
  }
  state.counters["threads"] = threads;
  state.counters["sd_of_sor"] = sd;
}

void BM_UncertainPartkBootstrap200(benchmark::State& state) { run_case(state, false); }
void BM_UncertainPartkPosterior(benchmark::State& state) { run_case(state, true); }
void BM_FieldModelBootstrap200(benchmark::State& state) {
  run_case(state, false,
           {"field-model-base.dat", "field-model-measured.csv", "field-model-schedule.yaml",
            "SOR,DISPERSIVITY"});
}

void BM_DriftBootstrap100(benchmark::State& state) {
  const std::string dir = std::string(SWCTT_SOURCE_DIR) + "/examples/";
  const DeckValues truth = read_deck_file(dir + "drift_test.dat").data_sets[0];
  const Schedule drifted = read_schedule_file(dir + "drift_test.yaml");
  const DeckValues made = with_schedule(truth, drifted);
  std::istringstream csv(test::sampled_field_csv(
      run_field_model(made, drifted, field_settings(made)), truth.data_set.DT, 1));
  MeasuredData data = read_measured_data(csv, "drift.csv");
  place_on_volumes(data, schedule_volumes(drifted));
  DeckValues start = truth;
  start.layers[0].SOR = 0.1f;
  start = with_schedule(start, without_drift(drifted));
  FitSpec asked;
  asked.deck_name = dir + "drift_test.dat";
  asked.schedule_name = dir + "drift_test.yaml";
  asked.free = list_items("SOR,RATEK,DRIFT");
  asked.uncertainty.bootstrap = true;
  asked.uncertainty.bootstrap_count = 100;
  const auto threads = static_cast<unsigned>(
      state.range(0) > 0 ? state.range(0) : std::thread::hardware_concurrency());
  ThreadPool pool(threads);
  using Clock = std::chrono::steady_clock;
  Clock::time_point begin, fitted, assessed;
  double sd = 0, fit_runs = 0, draw_runs = 0;
  for (auto _ : state) {
    FitHooks hooks;
    hooks.pool = &pool;
    hooks.fitted = [&](const FitOutcome& outcome) {
      fitted = Clock::now();
      fit_runs = static_cast<double>(outcome.forward_runs);
    };
    hooks.assessed = [&](const FitJobResult&) { assessed = Clock::now(); };
    begin = Clock::now();
    const FitJobResult job = fit_data_set(asked, start, data, hooks);
    const EnsembleRun& all = job.outcome.uncertainty->ensemble->all;
    sd = all.summaries.at(0).sd;
    draw_runs = 0;
    for (const EnsembleDraw& d : all.draws) {
      draw_runs += static_cast<double>(d.forward_runs) / static_cast<double>(all.draws.size());
    }
  }
  const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  state.counters["threads"] = threads;
  state.counters["sd_of_sor"] = sd;
  state.counters["fit_s"] = seconds(fitted - begin);
  state.counters["uncertainty_s"] = seconds(assessed - fitted);
  state.counters["fit_runs"] = fit_runs;
  state.counters["draw_runs"] = draw_runs;
}

// 0: every core.
BENCHMARK(BM_UncertainPartkBootstrap200)
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK(BM_UncertainPartkPosterior)
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

BENCHMARK(BM_FieldModelBootstrap200)
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

BENCHMARK(BM_DriftBootstrap100)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace swctt
