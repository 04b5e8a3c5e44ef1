// Whole data sets in process: a heavy deck of three layers, each with a wide
// tracer band and 1000 production steps, every progress line written.
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>

#include "driver/driver.h"
#include "input/deck_reader.h"
#include "report/report.h"
#include "state/observer.h"
#include "state/run_state.h"

namespace swctt {
namespace {

// Cells of 0.1 ft around a 0.3 ft well; a day of injection spreads the band
// over about a hundred cells. TPROD / DT = 1000 exactly (DT = 0.001953125).
const char* const kHeavyDeck =
    "0.3 300. 300. 0.001953125\n"
    "0.5 1.0 2.0 1.953125\n"
    "3.0 1.0\n"
    "1 0\n"
    "1 10.0 0.25 0.1 0.2 0.2\n"
    "0.4 0.4 0\n"
    "2 8.0 0.22 0.1 0.25 0.2\n"
    "0.35 0.35 0\n"
    "3 12.0 0.18 0.1 0.15 0.2\n"
    "0.25 0.25 1\n";

void BM_HeavyDataSet(benchmark::State& state) {
  auto s = std::make_unique<RunState>();
  StringReportOutput output;
  Report report(output);
  RunObserver observer;
  std::size_t report_bytes = 0;
  for (auto _ : state) {
    *s = RunState{};
    output.clear();
    std::istringstream in(kHeavyDeck);
    DeckReader deck(in, "heavy.dat");
    run_deck(*s, deck, report, observer);
    report_bytes = output.text().size();
    benchmark::DoNotOptimize(s->BETA);
  }
  state.counters["data_sets/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["report_bytes"] = static_cast<double>(report_bytes);
  state.counters["NMAX"] = s->NMAX;
}
BENCHMARK(BM_HeavyDataSet)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace swctt
