// The field model at its default resolution beside the deck model, on the
// example deck's own test (one rate in, one out), in one run; goal: the
// field model within the deck model's time on one core. And the field
// model guide's validation case as `swctt fit --schedule ... --free
// SOR,DISPERSIVITY --uncertain PARTK=4:0.3 --bootstrap 200` finds its
// uncertainty, on every core; goal: under 10 s.
#include <benchmark/benchmark.h>

#include <string>
#include <thread>

#include "api/deck.h"
#include "api/fit.h"
#include "api/run.h"
#include "field/field_model.h"
#include "field/schedule.h"
#include "fit/model/forward_model.h"
#include "parallel/thread_pool.h"

namespace swctt {
namespace {

const Deck& example() {
  static const Deck deck =
      read_deck_file(std::string(SWCTT_SOURCE_DIR) + "/examples/two_layers.dat");
  return deck;
}

void BM_ExampleDeckModel(benchmark::State& state) {
  const std::string text = deck_text(example());
  for (auto _ : state) {
    ResultsCollector collector(false);
    run_deck_text(text, "two_layers.dat", RunSettings{}, collector);
    benchmark::DoNotOptimize(collector.data_sets());
  }
}
BENCHMARK(BM_ExampleDeckModel)->Unit(benchmark::kMillisecond);

void BM_ExampleFieldModel(benchmark::State& state) {
  const DeckValues& d = example().data_sets[0];
  const Schedule schedule = deck_schedule(d.data_set, "two_layers.dat");
  FieldSettings settings;
  settings.production_step = d.data_set.DT;
  double beta = 0;
  for (auto _ : state) {
    beta = *run_field_model(d, schedule, settings).calculated_beta;
    benchmark::DoNotOptimize(beta);
  }
  state.counters["BETA"] = beta;
}
BENCHMARK(BM_ExampleFieldModel)->Unit(benchmark::kMillisecond);

void BM_FieldBootstrap200(benchmark::State& state) {
  const std::string dir = std::string(SWCTT_SOURCE_DIR) + "/docs/";
  ForwardModel model;
  const DeckValues base = read_base_deck(dir + "field-model-base.dat", model);
  const MeasuredData data = read_measured_file(dir + "field-model-measured.csv");
  FitOptions options;
  options.deck = dir + "field-model-base.dat";
  options.schedule = dir + "field-model-schedule.yaml";
  options.free = "SOR,DISPERSIVITY";
  options.uncertain = "PARTK=4:0.3";
  options.bootstrap = "200";
  const auto threads = static_cast<unsigned>(
      state.range(0) > 0 ? state.range(0) : std::thread::hardware_concurrency());
  ThreadPool pool(threads);
  double sd = 0;
  for (auto _ : state) {
    const FitOutcome outcome = fit_data_set(base, data, options, &pool);
    sd = outcome.uncertainty->ensemble->all.summaries.at(0).sd;
  }
  state.counters["threads"] = threads;
  state.counters["sd_of_sor"] = sd;
}
// 0: every core.
BENCHMARK(BM_FieldBootstrap200)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace swctt
