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
#include "fit/model/forward_model.h"
#include "parallel/thread_pool.h"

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
  const DeckValues base = read_base_deck(dir + c.deck, model);
  const MeasuredData data = read_measured_file(dir + c.data);
  FitOptions options;
  options.deck = dir + c.deck;
  if (c.schedule) options.schedule = dir + c.schedule;
  if (c.free) options.free = c.free;
  options.uncertain = "PARTK=4:0.3";
  if (posterior) {
    options.posterior = true;
  } else {
    options.bootstrap = "200";
  }
  const auto threads = static_cast<unsigned>(
      state.range(0) > 0 ? state.range(0) : std::thread::hardware_concurrency());
  ThreadPool pool(threads);
  double sd = 0;
  for (auto _ : state) {
    const FitOutcome outcome = fit_data_set(base, data, options, &pool);
    const UncertaintyResult& u = *outcome.uncertainty;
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
