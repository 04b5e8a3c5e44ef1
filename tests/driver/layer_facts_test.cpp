// What a layer's run records of the scheme's limits: the slug's steps, the
// weights of its tables, its material balance.
#include "driver/layer_facts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "cells/injection.h"
#include "cells/layer_fixture.h"
#include "driver/layer_run.h"

namespace swctt {
namespace {

using cells_testing::plain_layer;

LayerRun run_of(const RunState& s) {
  LayerTask task{data_set_inputs(s), layer_inputs(s), 1, true, nullptr};
  return run_layer(task);
}

// The inlet holds CINJ while the step's end time, as stored, does not pass
// TINJ.
TEST(SlugSteps, AreTheStepsWhoseEndTimeDoesNotPassTinj) {
  struct Case {
    int line;
    float TINJ, TFLOW, DT;
    std::int32_t steps;
  };
  const Case cases[] = {
      {__LINE__, 1.0f, 2.0f, 0.1f, 10},  // step 10 stores 1.0 exactly
      {__LINE__, 0.5f, 1.0f, 0.01f, 50},
      {__LINE__, 0.225f, 1.0f, 0.025f, 8},  // 9 x 0.025 is 0.22500001 as stored
      {__LINE__, 0.21f, 1.0f, 0.02f, 10},   // 10.5 steps asked
      {__LINE__, 2.0f, 1.0f, 0.1f, 10},     // to the end of the injection
      {__LINE__, 0.001f, 1.0f, 0.1f, 0},    // ends before the first step does
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    RunState s = plain_layer();
    s.TINJ = c.TINJ;
    s.TFLOW = c.TFLOW;
    s.DT = c.DT;
    s.NINJ = static_cast<std::int32_t>(std::lround(c.TFLOW / c.DT));
    EXPECT_EQ(slug_steps(s), c.steps);
    EXPECT_EQ(run_of(s).result.facts.slug_steps, c.steps);
  }
}

// The plain layer at DT = 0.1: DTAU = 0.1 x 44.67943 / 1 = 4.467943,
// RI(2) = 1 / 1.8: B's Courant number 2.482 > 2 in cell 2 alone (RI(3) x
// DTAU = 1.596), so TB(2) = (2 - 2.482191) / (2 + 2.482191) = -0.1075801;
// A's (RI(2) + ALPHA) / (TWOB / 2) with TWOB = 3.5 / 4.467943 stays below 2.
TEST(LayerFacts, TheNegativeWeightsOfBothTables) {
  RunState s = plain_layer();
  s.DT = 0.1f;
  const LayerFacts f = run_of(s).result.facts;
  for (const TableFacts* t : {&f.injection, &f.production}) {
    const WeightFacts& TB = t->tables[static_cast<std::size_t>(WeightTable::kTB)];
    EXPECT_EQ(TB.negative_cells, 1);
    EXPECT_EQ(TB.last_negative_cell, 2);
    EXPECT_EQ(TB.least_cell, 2);
    EXPECT_NEAR(TB.least, -0.1075801, 1e-6);
    EXPECT_NEAR(t->RI2, 1 / 1.8, 1e-7);
    EXPECT_NEAR(t->DTAU, 4.467943, 1e-5);
    for (const WeightTable other :
         {WeightTable::kPA, WeightTable::kQA, WeightTable::kRB, WeightTable::kSB}) {
      EXPECT_EQ(t->tables[static_cast<std::size_t>(other)].negative_cells, 0) << table_name(other);
    }
  }

  const LayerFacts plain = run_of(plain_layer()).result.facts;
  for (const WeightFacts& w : plain.injection.tables) EXPECT_EQ(w.negative_cells, 0);
  EXPECT_EQ(plain.NINJ, 100);
  EXPECT_EQ(plain.NSOAK, 50);
  EXPECT_EQ(plain.NPROD, 400);
}

// The balance facts agree with the steps the layer recorded, and the plain
// layer leaves no tracer behind its sweeps.
TEST(LayerFacts, TheBalanceOfTheRecordedSteps) {
  const LayerRun run = run_of(plain_layer());
  const LayerResult& r = run.result;
  ASSERT_FALSE(r.steps.empty());
  EXPECT_EQ(r.facts.recorded_steps, static_cast<std::int32_t>(r.steps.size()));
  EXPECT_EQ(r.facts.first_MBTOT, r.steps.front().MBTOT);
  float largest = 0;
  for (const ProductionStep& p : r.steps) largest = std::max(largest, p.MBTOT);
  EXPECT_EQ(r.facts.largest_MBTOT, largest);
  EXPECT_EQ(r.facts.stranded_step, 0);
  EXPECT_EQ(r.facts.stranded, 0);
  EXPECT_EQ(r.facts.clean_cell_at_start, 0);
  // The material balance is that of the slug let in, 50 steps of CINJ x
  // QINJ x 5.614583 x DT, to 1.0E-5 of it (sums of single-precision values).
  const double slug = 50 * 1.0 * 100 * 5.614583 * 0.01;
  EXPECT_NEAR(r.facts.first_MBTOT, slug, 1e-5 * slug);
}

}  // namespace
}  // namespace swctt
