#include "cells/step_count.h"

#include <gtest/gtest.h>

#include <string>

#include "state/error.h"

namespace swctt {
namespace {

struct StepCase {
  int line;
  float duration, DT;
  std::int32_t steps;
};

// q = duration / DT, truncated, plus one only when the fraction exceeds 0.5.
const StepCase kStepCases[] = {
    {__LINE__, 5.0f, 2.0f, 2},    // q = 2.5: a fraction of exactly 0.5 adds none
    {__LINE__, 5.2f, 2.0f, 3},    // q = 2.6
    {__LINE__, 1.0f, 2.0f, 0},    // q = 0.5: no step
    {__LINE__, 1.2f, 2.0f, 1},    // q = 0.6: one step
    {__LINE__, -2.4f, 2.0f, -1},  // q = -1.2: truncated toward zero
    {__LINE__, 0.0f, 0.1f, 0},
    {__LINE__, 1.0f, 0.1f, 10},  // q just below 10 at extended precision (0.1f > 0.1)
    {__LINE__, 100.0f, 0.1f, 1000},
};

TEST(PhaseSteps, TruncatesAndRoundsUpOnlyAboveOneHalf) {
  for (const StepCase& row : kStepCases) {
    SCOPED_TRACE(row.line);
    RunState s{};
    s.DT = row.DT;
    EXPECT_EQ(phase_steps(s, row.duration, "soak"), row.steps);
  }
}

TEST(PhaseSteps, ACountThatDoesNotFitIsALayerFailure) {
  RunState s{};
  s.data_set_number = 2;
  s.LAYER = 3;
  s.DT = 1.0e-30f;
  try {
    phase_steps(s, 1.0e10f, "production");
    FAIL() << "no failure";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()),
              "data set 2, layer 3: the production phase needs more steps than a count can "
              "hold; check its duration and the time step DT");
  }
}

}  // namespace
}  // namespace swctt
