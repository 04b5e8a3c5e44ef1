// The design of the guide's validation plan (docs/fit-example-base.dat,
// 300 production steps, designed for SOR = 0.25) on every core: a 20 x 20
// grid of TSOAK x TINJ with the predicted errors, and one plan with 100
// simulated tests fitted; the same on the field model of the example deck
// through its own test as a schedule, and around the well with the shut-in's
// drift free. Goal: each well under a minute.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

#include "design/design.h"
#include "field/field_test.h"
#include "fit/model/forward_model.h"
#include "parallel/thread_count.h"
#include "parallel/thread_pool.h"

namespace swctt {
namespace {

DesignRequest validation_plan(const std::vector<std::string>& vary, int check) {
  DesignOptions options;
  options.deck = SWCTT_SOURCE_DIR "/docs/fit-example-base.dat";
  options.sor = 0.25;
  options.vary = vary;
  options.check = check;
  ForwardModel model;
  return design_request(read_base_deck(options.deck, model), options);
}

void BM_DesignGrid20x20(benchmark::State& state) {
  const DesignRequest request = validation_plan({"TSOAK=1:20:1", "TINJ=0.05:1:0.05"}, 0);
  ThreadPool pool(all_cores());
  double error = 0;
  for (auto _ : state) error = run_design(request, pool).chosen->prediction.sor_error();
  if (!(error > 0)) state.SkipWithError("the search found no design");
  state.counters["threads"] = pool.threads();
}
BENCHMARK(BM_DesignGrid20x20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DesignCheck100(benchmark::State& state) {
  const DesignRequest request = validation_plan({}, 100);
  ThreadPool pool(all_cores());
  std::size_t fitted = 0;
  for (auto _ : state) fitted = run_design(request, pool).check->fitted;
  if (fitted != 100) state.SkipWithError("a simulated test failed");
  state.counters["threads"] = pool.threads();
}
BENCHMARK(BM_DesignCheck100)->Unit(benchmark::kMillisecond)->UseRealTime();

// examples/two_layers.dat by the field model through its own test, with
// `drift` ft/day in the shut-in when given.
DesignRequest field_plan(const std::string& free, const std::vector<std::string>& vary, int check,
                         std::optional<double> drift) {
  DesignOptions options;
  options.deck = SWCTT_SOURCE_DIR "/examples/two_layers.dat";
  options.free = free;
  options.vary = vary;
  options.check = check;
  ForwardModel model;
  DeckValues base = read_base_deck(options.deck, model);
  base = with_schedule(base, deck_schedule(base.data_set, "its own test"));
  if (drift) set_field_drift(base, *drift);
  return design_request(base, options);
}

void BM_FieldDesignCheck100(benchmark::State& state) {
  const DesignRequest request = field_plan("SOR,RATEK", {}, 100, std::nullopt);
  ThreadPool pool(all_cores());
  std::size_t fitted = 0;
  for (auto _ : state) fitted = run_design(request, pool).check->fitted;
  if (fitted != 100) state.SkipWithError("a simulated test failed");
  state.counters["threads"] = pool.threads();
}
BENCHMARK(BM_FieldDesignCheck100)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FieldDesignGridOfShutIns(benchmark::State& state) {
  const DesignRequest request =
      field_plan("SOR,RATEK", {"DAYS3=1:10:1", "RATE4=-700:-300:100"}, 0, std::nullopt);
  ThreadPool pool(all_cores());
  double error = 0;
  for (auto _ : state) error = run_design(request, pool).chosen->prediction.sor_error();
  if (!(error > 0)) state.SkipWithError("the search found no design");
  state.counters["threads"] = pool.threads();
}
BENCHMARK(BM_FieldDesignGridOfShutIns)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FieldDesignDriftFree(benchmark::State& state) {
  const DesignRequest request = field_plan("SOR,RATEK,DRIFT", {}, 0, 0.5);
  ThreadPool pool(all_cores());
  double error = 0;
  for (auto _ : state) error = run_design(request, pool).chosen->prediction.sor_error();
  if (!(error > 0)) state.SkipWithError("the plan does not determine SOR");
  state.counters["threads"] = pool.threads();
}
BENCHMARK(BM_FieldDesignDriftFree)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace swctt
