// A heavy layer through injection, soak and production, in process, with
// the report discarded: cell updates per second and time per layer.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "cells/injection.h"
#include "cells/production.h"
#include "cells/soak.h"
#include "driver/layer_start.h"
#include "report/report.h"
#include "report/report_output.h"
#include "state/observer.h"
#include "state/precision.h"
#include "state/run_state.h"

namespace swctt {
namespace {

// Cells of 0.05 ft and a day of injection: the band spreads over a hundred
// cells or more. Production runs its full 1000 steps of 0.001 day.
RunState heavy_layer() {
  RunState s{};
  s.data_set_number = 1;
  s.LAYER = 1;
  s.RW = 0.3f;
  s.QITOT = 100.0f;
  s.QPTOT = 100.0f;
  s.DT = 0.001f;
  s.TINJ = 0.5f;
  s.TFLOW = 1.0f;
  s.TSOAK = 0.5f;
  s.TPROD = 1.0f;
  s.PARTK = 3.0f;
  s.CINJ = 1.0f;
  s.NPRINT = 10;
  s.H = 10.0f;
  s.POR = 0.25f;
  s.XLMIX = 0.05f;
  s.SOR = 0.2f;
  s.RATEK = 0.2f;
  s.FFLOW = 1.0f;
  s.FPROD = 1.0f;
  s.LAST = 1;
  start_layer(s);
  return s;
}

// Counts the cells each production sweep updates, from the window it left:
// a sweep from the boundary F - 1 inward ends at a clean cell (then ISTART)
// or, when it met none, at cell 2.
class SweepCounter final : public LayerObserver {
 public:
  explicit SweepCounter(std::int32_t first_boundary) : boundary_(first_boundary) {}

  void on_production_step(const RunState& s) override {
    count_sweep(s);
    boundary_ = s.NFRONT;
  }
  void ended(const RunState& s, ProductionEnd how) {
    if (how == ProductionEnd::kDepletion) count_sweep(s);  // swept, not recorded
  }

  std::int64_t cells = 0;

 private:
  void count_sweep(const RunState& s) {
    const bool ended_clean = s.CAN[s.ISTART] <= s.EPS && s.CBN[s.ISTART] <= s.EPS;
    const std::int32_t last = ended_clean ? s.ISTART : 2;
    if (boundary_ - 1 >= last) cells += boundary_ - last;
  }
  std::int32_t boundary_;
};

struct LayerCounts {
  std::int64_t cell_updates = 0;
  std::int32_t recorded_steps = 0;  // NLAST
};

// One untimed pass, step by step, summing the width of every sweep: an
// injection sweep covers ISTART (before the step) .. NFRONT (after it), a
// soak step the window ISTART .. NFRONT.
LayerCounts count_layer(RunState s) {
  NullReportOutput out;
  Report report(out);
  LayerCounts counts;
  begin_injection(s, report);
  for (std::int32_t N = 1; N <= s.NINJ; ++N) {
    const std::int32_t first = s.ISTART;
    injection_step(s, report, N);
    counts.cell_updates += s.NFRONT - first + 1;
  }
  run_soak(s, report);
  if (s.NSOAK > 0 && s.NFRONT >= s.ISTART) {
    counts.cell_updates += std::int64_t{s.NSOAK} * (s.NFRONT - s.ISTART + 1);
  }
  SweepCounter sweeps(s.NFRONT + 1);
  sweeps.ended(s, run_production(s, report, sweeps));
  counts.cell_updates += sweeps.cells;
  counts.recorded_steps = s.NLAST;
  return counts;
}

void BM_HeavyLayer(benchmark::State& state) {
  const RunState layer = heavy_layer();
  const LayerCounts counts = count_layer(layer);
  if (counts.recorded_steps != kSteps) {
    state.SkipWithError("the heavy layer no longer records 1000 production steps");
    return;
  }
  NullReportOutput out;
  Report report(out);
  LayerObserver no_observer;
  for (auto _ : state) {
    RunState s = layer;
    run_injection(s, report);
    run_soak(s, report);
    run_production(s, report, no_observer);
    benchmark::DoNotOptimize(s.CUMA);
  }
  const double per_layer = static_cast<double>(counts.cell_updates);
  state.counters["cells/layer"] = per_layer;
  state.counters["cell_updates/s"] =
      benchmark::Counter(per_layer, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_HeavyLayer)->Unit(benchmark::kMillisecond);

// The production phase alone, from the state the soak leaves: its cost per
// cell update, to set beside the chain below.
void BM_ProductionSweeps(benchmark::State& state) {
  NullReportOutput out;
  Report report(out);
  RunState soaked = heavy_layer();
  run_injection(soaked, report);
  run_soak(soaked, report);
  RunState counted = soaked;
  SweepCounter sweeps(counted.NFRONT + 1);
  sweeps.ended(counted, run_production(counted, report, sweeps));
  LayerObserver no_observer;
  for (auto _ : state) {
    RunState s = soaked;
    run_production(s, report, no_observer);
    benchmark::DoNotOptimize(s.CUMA);
  }
  state.counters["cells/phase"] = static_cast<double>(sweeps.cells);
  state.counters["per_cell_update"] = benchmark::Counter(
      static_cast<double>(sweeps.cells),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ProductionSweeps)->Unit(benchmark::kMillisecond);

// The chain that an inward sweep cannot shorten: new A of cell I needs new A
// of its outer neighbour, through (CA(U) + CAN(U)) x PA + CA x QA rounded to
// a real and floored; new B waits on new B of the neighbour and on new A of
// the cell, one link behind; the tracer in place adds each cell to a sum
// rounded after every cell. Each loop below is one of these chains alone,
// with the same operations as the cell update, so that its time per link is
// the least any sweep can take per cell.
void BM_ChainOfNewA(benchmark::State& state) {
  const float PA = 0.3f, QA = 0.4f, CA = 0.5f, CAU = 0.25f, EPS = 1.0e-7f;
  float can = 0.5f;
  for (auto _ : state) {
    for (int link = 0; link < 1000; ++link) {
      can = to_real((wide(CAU) + wide(can)) * wide(PA) + wide(CA) * wide(QA));
      if (can < EPS) can = 0.0f;
    }
    benchmark::DoNotOptimize(can);
  }
  state.counters["per_link"] = benchmark::Counter(
      1000, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ChainOfNewA);

void BM_ChainOfTracerInPlace(benchmark::State& state) {
  const float A = 0.5f, B = 0.25f, BETA1 = 1.6f, VCELL = 0.02f, RI = 0.05f;
  float mbin = 0.0f;
  for (auto _ : state) {
    for (int link = 0; link < 1000; ++link) {
      mbin = to_real((((wide(A) * wide(BETA1)) + wide(B)) * wide(VCELL)) / wide(RI) + wide(mbin));
    }
    benchmark::DoNotOptimize(mbin);
    mbin = 0.0f;
  }
  state.counters["per_link"] = benchmark::Counter(
      1000, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ChainOfTracerInPlace);

}  // namespace
}  // namespace swctt
