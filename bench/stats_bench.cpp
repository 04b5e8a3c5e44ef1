// The ensemble sampler and the autocorrelation time, on one thread and on
// every core, side by side. A cheap target (a 4-D Gaussian) shows what the
// sampler itself costs per walker step, and what the pool's dispatch adds
// (some 0.1 ms per half-step on 15 threads: a cheap target is best sampled
// on one); a costly one (some 0.2 ms per density, a stand-in for a forward
// run of the model, about 1 ms) shows how the halves' proposals spread over
// the cores. Goal: on the costly target, the step time falls with the cores
// (32 walkers: 16 proposals per half, so 8 times at most on 15 cores).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "parallel/thread_count.h"
#include "parallel/thread_pool.h"
#include "stats/autocorrelation.h"
#include "stats/ensemble_sampler.h"
#include "stats/random_draws.h"

namespace swctt {
namespace {

constexpr std::size_t kWalkers = 32;

double gaussian_4d(const std::vector<double>& x) {
  double sum = 0;
  for (std::size_t j = 0; j < x.size(); ++j)
    sum += x[j] * x[j] / static_cast<double>((j + 1) * (j + 1));
  return -sum / 2;
}

// The same density after some 0.2 ms of work whose result it depends on.
double costly_4d(const std::vector<double>& x) {
  double drift = 0;
  for (int i = 0; i < 20000; ++i) drift += std::sin(x[0] + i) * 1e-30;
  return gaussian_4d(x) + drift;
}

void run_sampler(benchmark::State& state, double (*density)(const std::vector<double>&),
                 std::size_t steps) {
  ThreadPool pool(static_cast<unsigned>(state.range(0)));
  const std::vector<std::vector<double>> start =
      starting_ensemble({0, 0, 0, 0}, {1, 1, 1, 1}, kWalkers, 1);
  EnsembleSettings settings;
  settings.steps = steps;
  settings.pool = &pool;
  std::size_t accepted = 0;
  for (auto _ : state) {
    const EnsembleChain chain = run_ensemble(
        [&](std::size_t, const std::vector<double>& x) { return density(x); }, start, settings);
    for (const std::size_t a : chain.accepted) accepted += a;
  }
  if (accepted == 0) state.SkipWithError("the sampler accepted nothing");
  state.counters["threads"] = static_cast<double>(pool.threads());
  state.counters["per_walker_step"] =
      benchmark::Counter(static_cast<double>(state.iterations() * steps * kWalkers),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_SamplerCheapTarget(benchmark::State& state) { run_sampler(state, gaussian_4d, 1000); }
BENCHMARK(BM_SamplerCheapTarget)
    ->Arg(1)
    ->Arg(static_cast<int>(all_cores()))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_SamplerCostlyTarget(benchmark::State& state) { run_sampler(state, costly_4d, 20); }
BENCHMARK(BM_SamplerCostlyTarget)
    ->Arg(1)
    ->Arg(static_cast<int>(all_cores()))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// τ of 32 walkers' chains of 5000 steps of an AR(1) process with τ = 19:
// the direct sums up to the window of some 100 lags.
void BM_AutocorrelationTime(benchmark::State& state) {
  std::vector<std::vector<double>> series(kWalkers);
  for (std::size_t w = 0; w < kWalkers; ++w) {
    RandomStream random(1, DrawStream::kTest, w);
    double x = random.normal();
    for (int t = 0; t < 5000; ++t) {
      series[w].push_back(x);
      x = 0.9 * x + std::sqrt(1 - 0.81) * random.normal();
    }
  }
  double tau = 0;
  for (auto _ : state) tau = integrated_autocorrelation_time(series).tau;
  if (tau < 15 || tau > 23) state.SkipWithError("τ far from 19");
}
BENCHMARK(BM_AutocorrelationTime)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace swctt
