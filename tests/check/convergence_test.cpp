// The levels of the convergence study: halved where the storage check and
// the 250 cells allow, doubled where they do not, and said why; the same
// results on any number of threads.
#include "check/convergence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/check_fixture.h"
#include "check/check_json.h"
#include "cli/scripted_decks.h"

namespace swctt {
namespace {

using check_testing::check_text;
using check_testing::deck;
using check_testing::OneLayer;

struct Level {
  std::string step;
  int power;
  bool run;
  bool operator==(const Level&) const = default;
};

std::vector<Level> levels(const Convergence& c) {
  std::vector<Level> shown;
  for (const ConvergenceRun& run : c.runs) {
    shown.push_back({step_name(run.step), run.power, !run.not_run});
  }
  return shown;
}

std::string reason(const Convergence& c, const char* step, int power) {
  for (const ConvergenceRun& run : c.runs) {
    if (step_name(run.step) == std::string(step) && run.power == power) {
      return run.not_run.value_or("");
    }
  }
  return "no such level";
}

TEST(ConvergencePlan, TheLevelsThatTheModelAllows) {
  struct Case {
    int line;
    const char* what;
    OneLayer deck;
    std::vector<Level> levels;
    std::vector<int> xlmix_powers, dt_powers;  // the levels of each estimate, finest first
  };
  OneLayer base;  // front near cell 25, 200 production steps
  OneLayer storage = base;
  storage.TPROD = 15;    // 750 steps: DT / 2 would need 1500
  OneLayer edge = base;  // front at cell 131
  edge.RW = 5;
  edge.DT = 0.005;
  edge.XLMIX = 0.06;
  const Case cases[] = {
      {__LINE__,
       "everything halved twice",
       base,
       {{"XLMIX", -2, true}, {"XLMIX", -1, true}, {"DT", -2, true}, {"DT", -1, true}},
       {-2, -1, 0},
       {-2, -1, 0}},
      // DT x 4 = 0.08 would make the slug 2.5 steps, the injection 12.5 and
      // production 187.5.
      {__LINE__,
       "DT / 2 over the storage",
       storage,
       {{"XLMIX", -2, true},
        {"XLMIX", -1, true},
        {"DT", -1, false},
        {"DT", 1, true},
        {"DT", 2, false}},
       {-2, -1, 0},
       {0, 1}},
      {__LINE__,
       "XLMIX / 2 beyond the cells, DT / 2 over the storage",
       edge,
       {{"XLMIX", -1, false},
        {"XLMIX", 1, true},
        {"XLMIX", 2, true},
        {"DT", -1, false},
        {"DT", 1, true},
        {"DT", 2, true}},
       {0, 1, 2},
       {0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line << ": " << c.what);
    const CheckOutcome outcome = check_text(deck(c.deck), true);
    ASSERT_EQ(outcome.data_sets.size(), 1u);
    ASSERT_TRUE(outcome.data_sets[0].convergence);
    const Convergence& study = *outcome.data_sets[0].convergence;
    EXPECT_EQ(levels(study), c.levels);
    EXPECT_EQ(study.calculated.xlmix.powers, c.xlmix_powers);
    EXPECT_EQ(study.calculated.dt.powers, c.dt_powers);
    EXPECT_TRUE(study.calculated.error && study.continued.error);
  }

  const CheckOutcome over = check_text(deck(storage), true);
  EXPECT_EQ(reason(*over.data_sets[0].convergence, "DT", -1),
            "TPROD / DT would be 1500, above the 1000 steps of the step tables");
  EXPECT_EQ(reason(*over.data_sets[0].convergence, "DT", 2),
            "TINJ, TFLOW, TPROD would not keep their length in whole steps");
  const CheckOutcome beyond = check_text(deck(edge), true);
  EXPECT_EQ(reason(*beyond.data_sets[0].convergence, "XLMIX", -1),
            "the tracer front, at cell 131 of layer 1, would reach about cell 262, beyond the 250 "
            "cells");
}

TEST(ConvergencePlan, ADataSetWithoutBetaHasNone) {
  OneLayer refused;
  refused.TPROD = 25;
  OneLayer conservative;
  conservative.RATEK = 0;
  for (const OneLayer& v : {refused, conservative}) {
    const CheckOutcome outcome = check_text(deck(v), true);
    ASSERT_EQ(outcome.data_sets.size(), 1u);
    EXPECT_FALSE(outcome.data_sets[0].convergence);
  }
}

// The example deck: orders close to 1 in both steps, and an extrapolation
// that lies beyond the finest level, on the side the levels move to.
TEST(ConvergencePlan, TheExampleDeckConvergesAtFirstOrder) {
  const CheckOutcome outcome = check_text(
      "0.25  500.  500.  0.01\n0.5 1.0 5.0 3.0\n4.0 100.0\n10 0\n1 10.0 0.25 0.5 0.2 0.1\n"
      "0.6 0.6 0\n2 8.0 0.20 0.5 0.25 0.1\n0.4 0.4 1\n",
      true);
  const Convergence& c = *outcome.data_sets.at(0).convergence;
  EXPECT_NEAR(*c.calculated.xlmix.order, 1, 0.1);
  EXPECT_NEAR(*c.calculated.dt.order, 1, 0.1);
  // TPROD / DT = 300: DT / 4 would need 1200 steps; DT x 2 is the third level.
  EXPECT_EQ(c.calculated.dt.powers, (std::vector<int>{-1, 0, 1}));
  double finest = 0;
  for (const ConvergenceRun& run : c.runs) {
    if (run.step == RefinedStep::kXLMIX && run.power == -2) finest = *run.calculated_beta;
  }
  const double deck_beta = outcome.data_sets[0].result.calculated_beta;
  EXPECT_GT(finest, deck_beta);
  EXPECT_GT(*c.calculated.extrapolated, finest);
  EXPECT_NEAR(*c.calculated.error, deck_beta - *c.calculated.extrapolated, 1e-12);
}

TEST(ParallelCheck, TheSameOnAnyNumberOfThreads) {
  const std::string text = std::string(test::kThreeDataSets);
  const std::string one = check_json(check_text(text, true, 1)).dump();
  for (const unsigned threads : {2u, 8u}) {
    SCOPED_TRACE(threads);
    EXPECT_EQ(check_json(check_text(text, true, threads)).dump(), one);
  }
}

}  // namespace
}  // namespace swctt
