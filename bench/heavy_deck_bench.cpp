// The shared heavy deck (20 data sets of 5 layers, long soaks, up to 1000
// production steps) run whole in process, the report kept in memory, on one
// thread and on every core.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "driver/driver.h"
#include "input/deck_reader.h"
#include "parallel/thread_count.h"
#include "parallel/thread_pool.h"
#include "report/report.h"
#include "state/error.h"
#include "state/observer.h"
#include "state/run_state.h"

namespace swctt {
namespace {

std::string heavy_deck() {
  std::ifstream in(SWCTT_SOURCE_DIR "/../shared/bench/heavy-deck.dat", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void BM_HeavyDeck(benchmark::State& state) {
  const std::string deck_text = heavy_deck();
  if (deck_text.empty()) {
    state.SkipWithError("../shared/bench/heavy-deck.dat is not there");
    return;
  }
  ThreadPool pool(static_cast<unsigned>(state.range(0)));
  RunOptions options;
  options.pool = &pool;
  auto s = std::make_unique<RunState>();
  StringReportOutput output;
  Report report(output);
  RunObserver observer;
  for (auto _ : state) {
    *s = RunState{};
    output.clear();
    std::istringstream in(deck_text);
    DeckReader deck(in, "heavy-deck.dat");
    run_deck(*s, deck, report, observer, options);
    benchmark::DoNotOptimize(s->BETA);
  }
  state.counters["threads"] = static_cast<double>(pool.threads());
  state.counters["report_bytes"] = static_cast<double>(output.text().size());
}
BENCHMARK(BM_HeavyDeck)
    ->Arg(1)
    ->Arg(static_cast<int>(all_cores()))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace swctt
