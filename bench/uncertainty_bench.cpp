// The uncertainty of the guide's validation case (docs/fit-example-base.dat
// and -measured.csv, 300 production steps), as `swctt fit --uncertain
// PARTK=4:0.3 --bootstrap 200` finds it, and with --posterior (32 walkers x
// 3000 steps) instead of the bootstrap: on one thread and on every core, side
// by side. Goal: the first well under 10 s on every core of the machine.
// And the field model guide's case (docs/field-model-*, SOR and DISPERSIVITY
// free) with the same bootstrap on the field model, on every core; goal:
// under 10 s. Counter: the SD of SOR found, the same on any number of threads.
#include <benchmark/benchmark.h>

#include <thread>

#include "api/fit.h"
#include "field/field_test.h"
#include "fit/data/schedule_volumes.h"
#include "fit/data/time_axis.h"
#include "fit/model/forward_model.h"
#include "parallel/thread_pool.h"
#include "state/list_items.h"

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

}  // namespace
}  // namespace swctt
