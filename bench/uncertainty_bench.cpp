// The uncertainty of the guide's validation case (docs/fit-example-base.dat
// and -measured.csv, 300 production steps), as `swctt fit --uncertain
// PARTK=4:0.3 --bootstrap 200` finds it, and with --posterior (32 walkers x
// 3000 steps) instead of the bootstrap: on one thread and on every core, side
// by side. Goal: the first well under 10 s on every core of the machine.
// Counter: the SD of SOR found, the same on any number of threads.
#include <benchmark/benchmark.h>

#include <thread>

#include "api/fit.h"
#include "fit/model/forward_model.h"
#include "parallel/thread_pool.h"

namespace swctt {
namespace {

void run_case(benchmark::State& state, bool posterior) {
  const std::string dir = std::string(SWCTT_SOURCE_DIR) + "/docs/";
  ForwardModel model;
  const DeckValues base = read_base_deck(dir + "fit-example-base.dat", model);
  const MeasuredData data = read_measured_file(dir + "fit-example-measured.csv");
  FitSpec spec;
  spec.deck_name = dir + "fit-example-base.dat";
  spec.uncertainty.uncertain = parse_uncertain_inputs("PARTK=4:0.3");
  if (posterior) {
    spec.uncertainty.posterior = true;
  } else {
    spec.uncertainty.bootstrap = true;
    spec.uncertainty.bootstrap_count = 200;
  }
  const auto threads = static_cast<unsigned>(
      state.range(0) > 0 ? state.range(0) : std::thread::hardware_concurrency());
  ThreadPool pool(threads);
  double sd = 0;
  for (auto _ : state) {
    FitHooks hooks;
    hooks.pool = &pool;
    const FitJobResult job = fit_data_set(spec, base, data, hooks);
    const UncertaintyResult& u = *job.outcome.uncertainty;
    sd = posterior ? u.posterior->summaries.at(0).sd : u.ensemble->all.summaries.at(0).sd;
  }
  state.counters["threads"] = threads;
  state.counters["sd_of_sor"] = sd;
}

void BM_UncertainPartkBootstrap200(benchmark::State& state) { run_case(state, false); }
void BM_UncertainPartkPosterior(benchmark::State& state) { run_case(state, true); }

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

}  // namespace
}  // namespace swctt
