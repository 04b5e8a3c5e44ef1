// The fit's validation case at full length: one layer, 1000 production
// steps, "measured" A and B from a run with SOR = 0.25 plus 2 % noise, fitted
// for SOR and RATEK from SOR = 0.10 on one core. Counters: forward runs per
// fit and the time per forward run; goal: a fit well under two seconds.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "fit/model/forward_model.h"
#include "fit/solving/staged_fit.h"
#include "support/synthetic_data.h"

namespace swctt {
namespace {

void BM_ValidationFit(benchmark::State& state) {
  const DeckValues truth = validation_deck(1000);
  ForwardModel model;
  const MeasuredData data = sample_response(model.run(truth), SamplingPlan{});
  DeckValues start = truth;
  start.layers[0].SOR = 0.10f;
  start.layers[0].RATEK = 0.05f;
  const ParameterSet parameters({"SOR", "RATEK"}, start);
  const Misfit misfit(data, weights_for(WeightSpec{}, data));
  std::int64_t runs = 0;
  double sor = 0;
  for (auto _ : state) {
    const FitResult fit = fit_in_stages(parameters, misfit, model, FitSettings{}, FitReporter{});
    runs += fit.forward_runs;
    // Used after the loop, so nothing is optimised away. (Not through
    // DoNotOptimize(double&): with g++ 12 its "+m,r" constraint loses the
    // value.)
    sor = fit.values.at(0).value;
  }
  // A fit that misses the truth is not worth timing.
  if (sor < 0.24 || sor > 0.26) state.SkipWithError("the fit missed SOR = 0.25");
  const auto fits = static_cast<double>(state.iterations());
  state.counters["forward_runs"] = static_cast<double>(runs) / fits;
  state.counters["per_forward_run"] = benchmark::Counter(
      static_cast<double>(runs), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ValidationFit)->Unit(benchmark::kMillisecond)->UseRealTime();

// One forward run of the same deck, for the time per run on its own.
void BM_ForwardRun(benchmark::State& state) {
  const DeckValues truth = validation_deck(1000);
  ForwardModel model;
  for (auto _ : state) benchmark::DoNotOptimize(model.run(truth).response.size());
}
BENCHMARK(BM_ForwardRun)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace swctt
