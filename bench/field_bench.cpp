// The field model at its default resolution beside the deck model, on the
// example deck's own test (one rate in, one out), in one run; goal: the
// field model within the deck model's time on one core (the bootstrap on
// the field model is in uncertainty_bench.cpp); and the drifted example test
// around the well beside the radial model's run of the same schedule
// without its drift, goal: within 20 x.
// Measured (one core of a busy machine, min of interleaved runs): the deck
// model 0.55 ms, the field model 0.97 ms (3.5 ms when each response step
// was a run of its own, every cell moved and B's sweep waited on A's);
// about 45 % of it is the Crank-Nicolson sweeps, whose rows each wait on
// the last, 30 % the advection, 15 % the sweeps' right-hand sides. The
// drifted test 17.8 ms around the well against 0.60 ms without the drift
// (46.5 against 2.25 ms before), most of it the drift's moves.
#include <benchmark/benchmark.h>

#include <string>

#include "api/deck.h"
#include "api/run.h"
#include "field/field_model.h"
#include "field/schedule.h"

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

// The field model on the example deck's test at a resolution: the
// defaults, and others (cells, Courant number in percent, the grid's reach
// past the bank in spreads) for comparison in the same run. BETA_error:
// against 1600 cells.
void run_example_field(benchmark::State& state, const FieldSettings& base) {
  const DeckValues& d = example().data_sets[0];
  const Schedule schedule = deck_schedule(d.data_set, "two_layers.dat");
  FieldSettings settings = base;
  settings.production_step = d.data_set.DT;
  double beta = 0;
  for (auto _ : state) {
    beta = *run_field_model(d, schedule, settings).calculated_beta;
    benchmark::DoNotOptimize(beta);
  }
  FieldSettings fine = settings;
  fine.cells = 1600;
  state.counters["BETA"] = beta;
  state.counters["BETA_error"] = beta - *run_field_model(d, schedule, fine).calculated_beta;
  state.counters["cells"] = settings.cells;
  state.counters["courant"] = settings.courant;
  state.counters["spreads"] = settings.spreads;
}

void BM_ExampleFieldModel(benchmark::State& state) { run_example_field(state, FieldSettings{}); }
BENCHMARK(BM_ExampleFieldModel)->Unit(benchmark::kMillisecond);

void BM_ExampleFieldModelAt(benchmark::State& state) {
  FieldSettings settings;
  settings.cells = static_cast<int>(state.range(0));
  settings.courant = double(state.range(1)) / 100;
  settings.spreads = double(state.range(2));
  run_example_field(state, settings);
}
// The resolution of the model's first version (300 cells, 0.9, a grid 8
// spreads past the bank) beside the default.
BENCHMARK(BM_ExampleFieldModelAt)
    ->Args({300, 90, 8})
    ->Args({220, 100, 6})
    ->Unit(benchmark::kMillisecond);

struct DriftExample {
  DeckValues deck;
  Schedule drifted, still;  // the schedule, and the same without drift
  FieldSettings settings;
};

const DriftExample& drift_example() {
  static const DriftExample example = [] {
    const std::string dir = std::string(SWCTT_SOURCE_DIR) + "/examples/";
    DriftExample e{read_deck_file(dir + "drift_test.dat").data_sets[0],
                   read_schedule_file(dir + "drift_test.yaml"),
                   {},
                   {}};
    e.still = e.drifted;
    e.still.has_drift = false;
    for (SchedulePeriod& p : e.still.periods) p.drift = 0;
    e.settings.production_step = e.deck.data_set.DT;
    return e;
  }();
  return example;
}

void run_drift_example(benchmark::State& state, const Schedule& schedule) {
  const DriftExample& e = drift_example();
  double beta = 0;
  for (auto _ : state) {
    beta = *run_field_model(e.deck, schedule, e.settings).calculated_beta;
    benchmark::DoNotOptimize(beta);
  }
  state.counters["BETA"] = beta;
  state.counters["cells"] = e.settings.cells;
  state.counters["sectors"] = schedule.has_drift ? e.settings.sectors : 1;
}

void BM_DriftTestAroundTheWell(benchmark::State& state) {
  run_drift_example(state, drift_example().drifted);
}
BENCHMARK(BM_DriftTestAroundTheWell)->Unit(benchmark::kMillisecond);

void BM_DriftTestRadialWithoutDrift(benchmark::State& state) {
  run_drift_example(state, drift_example().still);
}
BENCHMARK(BM_DriftTestRadialWithoutDrift)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace swctt
