#include "driver/layer_facts.h"

#include <algorithm>
#include <array>

#include "cells/cell_update.h"
#include "cells/injection.h"

namespace swctt {

namespace {

bool holds_tracer(const RunState& s, float A, float B) { return A > s.EPS || B > s.EPS; }

TableFacts table_facts(const RunState& s) {
  TableFacts t;
  t.DTAU = s.DTAU;
  t.TWOB = s.TWOB;
  t.ALPHA = s.ALPHA;
  t.RI2 = s.RI[2];
  const std::array<const CellArray*, 5> tables{&s.PA, &s.QA, &s.RB, &s.SB, &s.TB};
  for (std::size_t k = 0; k < tables.size(); ++k) {
    const CellArray& weights = *tables[k];
    WeightFacts& w = t.tables[k];
    w.least = weights[2];
    w.least_cell = 2;
    for (std::int32_t I = 2; I <= kCells; ++I) {
      if (weights[I] < w.least) {
        w.least = weights[I];
        w.least_cell = I;
      }
      if (weights[I] < 0) {
        ++w.negative_cells;
        w.last_negative_cell = I;
      }
    }
  }
  return t;
}

}  // namespace

const char* table_name(WeightTable table) {
  static constexpr std::array<const char*, 5> kNames{"PA", "QA", "RB", "SB", "TB"};
  return kNames[static_cast<std::size_t>(table)];
}

void LayerFactsRecorder::after_injection(const RunState& s) {
  facts_.injection = table_facts(s);
  facts_.NINJ = s.NINJ;
  facts_.slug_steps = slug_steps(s);
}

void LayerFactsRecorder::at_production_start(const RunState& s) {
  facts_.NSOAK = s.NSOAK;
  facts_.NPROD = s.NPROD;
  facts_.DECAY = s.DECAY;
  facts_.production = table_facts(s);
  boundary_ = s.NFRONT;
  // The first sweep visits NFRONT - 1 inward to the first clean cell at or
  // inside ISTART; a clean cell between them with tracer outside it becomes
  // the boundary of the later sweeps.
  const std::int32_t last = std::min(s.NFRONT - 1, kCells);
  std::int32_t outermost_tracer = 0;
  for (std::int32_t I = last; I > s.ISTART && outermost_tracer == 0; --I) {
    if (holds_tracer(s, s.CA[I], s.CB[I])) outermost_tracer = I;
  }
  for (std::int32_t I = std::max(s.ISTART + 1, 2); I < outermost_tracer; ++I) {
    if (!holds_tracer(s, s.CA[I], s.CB[I])) {
      facts_.clean_cell_at_start = I;
      break;
    }
  }
}

void LayerFactsRecorder::at_production_step(const RunState& s) {
  if (++facts_.recorded_steps == 1) facts_.first_MBTOT = s.MBTOT;
  facts_.largest_MBTOT = std::max(facts_.largest_MBTOT, s.MBTOT);
  facts_.last_MBIN = s.MBIN;
  // Cells NFRONT .. boundary - 1 were updated by this step's sweep and no
  // later sweep updates them (cell NFRONT is the next boundary).
  const std::int32_t last = std::min(boundary_ - 1, kCells);
  const bool first = facts_.stranded_step == 0;
  for (std::int32_t J = std::max(s.NFRONT, 2); J <= last; ++J) {
    if (!holds_tracer(s, s.CAN[J], s.CBN[J])) continue;
    if (first) {
      facts_.stranded_step = s.NLAST;
      facts_.stranded_first_cell = s.NFRONT;
      facts_.stranded_last_cell = J;
    }
    facts_.stranded += static_cast<double>(cell_content(s, J, s.CAN[J], s.CBN[J]));
  }
  boundary_ = s.NFRONT;
}

}  // namespace swctt
