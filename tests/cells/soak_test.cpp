#include "cells/soak.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

#include "cells/injection.h"
#include "cells/layer_fixture.h"

namespace swctt {
namespace {

using cells_testing::count_lines_with;
using cells_testing::expect_progress_lines;
using cells_testing::field_value;
using cells_testing::kSoakColumns;
using cells_testing::lines_under;
using cells_testing::MemoryReport;
using cells_testing::plain_layer;
using cells_testing::PrintCase;
using cells_testing::report_lines;
using cells_testing::start;

// The plain layer after its injection, as the soak finds it.
RunState injected(RunState s) {
  start(s);
  MemoryReport r;
  run_injection(s, r.report);
  return s;
}

// Tracer in place over the window, summed in double by the test.
double in_place(const RunState& s) {
  double sum = 0.0;
  for (int I = s.ISTART; I <= s.NFRONT; ++I) {
    sum += (double{s.CA[I]} * s.BETA1 + s.CB[I]) * s.VCELL / s.RI[I];
  }
  return sum;
}

struct CountCase {
  int line;
  float q;  // TSOAK / DT
  std::int32_t NSOAK;
  bool heading;  // R12
  bool steps;
};

TEST(Soak, StepCountDecidesHeadingAndSteps) {
  const CountCase cases[] = {
      {__LINE__, 0.0f, 0, false, false},
      {__LINE__, 0.5f, 0, false, false},  // a fraction of 0.5 adds none
      {__LINE__, 0.6f, 1, true, true},
      {__LINE__, -1.2f, -1, true, false},  // a negative count still writes R12
  };
  for (const CountCase& row : cases) {
    SCOPED_TRACE(row.line);
    RunState s = plain_layer();
    s.DT = 0.125f;  // TSOAK = q x DT exactly
    s.TFLOW = 0.5f;
    s.TINJ = 0.25f;
    s.TSOAK = row.q * s.DT;
    s.NPRINT = 1;
    s = injected(s);
    const RunState before = s;
    MemoryReport r;
    run_soak(s, r.report);
    EXPECT_EQ(s.NSOAK, row.NSOAK);
    // R11: two empty lines, the front line, one empty, the heading, two empty.
    const std::vector<std::string> lines = report_lines(r.text());
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[2], "                   TRACER OUT TO CELL NUMBER" +
                            std::string(5 - std::to_string(s.NFRONT).size(), ' ') +
                            std::to_string(s.NFRONT));
    EXPECT_EQ(lines.size(), row.heading ? 8u : 7u);  // no R10 before 5 x NPRINT steps
    EXPECT_EQ(count_lines_with(r.text(), "MAT.BALANCE"), row.heading ? 1 : 0);
    EXPECT_EQ(s.CA != before.CA, row.steps);
    EXPECT_EQ(s.CB != before.CB, row.steps);
    EXPECT_EQ(s.MBIN, 0.0f);
  }
}

TEST(Soak, ProgressLineEveryFiveTimesNprintSteps) {
  const PrintCase cases[] = {
      {__LINE__, 2, {10, 20}}, {__LINE__, 1, {5, 10, 15, 20, 25}},
      {__LINE__, 5, {25}},     {__LINE__, 6, {}},
      {__LINE__, 0, {}},       {__LINE__, -2, {}},
  };
  for (const PrintCase& row : cases) {
    SCOPED_TRACE(row.line);
    RunState s = plain_layer();
    s.TSOAK = 0.25f;  // 25 steps of 0.01
    s.NPRINT = row.NPRINT;
    s = injected(s);
    s.IPR = 3;  // what injection left does not count in the soak
    MemoryReport r;
    run_soak(s, r.report);
    ASSERT_EQ(s.NSOAK, 25);
    // TIME (columns 5-18) is N x DT of the printed step N.
    expect_progress_lines(lines_under(r.text(), kSoakColumns), row.printed_steps, double{s.DT}, 5,
                          18);
  }
}

TEST(Soak, WithoutReactionNothingChanges) {
  RunState s = plain_layer();
  s.RATEK = 0.0f;
  s.NPRINT = 1;
  s = injected(s);
  const RunState before = s;
  MemoryReport r;
  run_soak(s, r.report);
  EXPECT_EQ(s.DECAY, 1.0f);
  EXPECT_EQ(s.CA, before.CA);
  EXPECT_EQ(s.CB, before.CB);
  const std::vector<std::string> lines = lines_under(r.text(), kSoakColumns);
  ASSERT_EQ(lines.size(), 10u);  // 50 steps
  // Every line shows the same tracer in place (its columns 22-35).
  const double amount = in_place(before);
  for (const std::string& line : lines) {
    EXPECT_EQ(line.substr(21), lines[0].substr(21));
    EXPECT_NEAR(field_value(line, 22, 35), amount, 1e-6 * amount);
  }
}

TEST(Soak, ATurnsIntoBCellByCell) {
  RunState s = plain_layer();
  s.RATEK = 3.0f;
  s = injected(s);
  const RunState before = s;
  MemoryReport r;
  run_soak(s, r.report);
  ASSERT_EQ(s.NSOAK, 50);
  // DECAY is the trapezoidal step of the reaction: (2(1 + BETA) - RATEK DT)
  // / (2(1 + BETA) + RATEK DT), whatever the flow rate.
  const double two_b = 2.0 * (1.0 + double{s.BETA});
  const double rdt = double{s.RATEK} * s.DT;
  EXPECT_NEAR(s.DECAY, (two_b - rdt) / (two_b + rdt), 4e-7);
  for (int I = s.ISTART; I <= s.NFRONT; ++I) {
    SCOPED_TRACE(testing::Message() << "cell " << I);
    EXPECT_EQ(s.CAN[I], s.CA[I]);
    if (s.CA[I] == 0.0f) continue;  // the floor took this cell's A
    EXPECT_NEAR(s.CA[I], before.CA[I] * std::pow(double{s.DECAY}, 50), 1e-5 * before.CA[I]);
    // (1 + BETA) A + B stays; 50 roundings of 2^-24 are well inside 1e-5.
    const double kept = double{before.CA[I]} * s.BETA1 + before.CB[I];
    EXPECT_NEAR(double{s.CA[I]} * s.BETA1 + s.CB[I], kept, 1e-5 * kept);
  }
  // Outside the window nothing moved; CBN keeps what injection left.
  for (int I = 1; I < s.ISTART; ++I) EXPECT_EQ(s.CA[I], before.CA[I]);
  for (int I = s.NFRONT + 1; I <= kCells + 1; ++I) EXPECT_EQ(s.CA[I], 0.0f);
  EXPECT_EQ(s.CBN, before.CBN);
}

TEST(Soak, WithoutAFrontNoCellIsUpdated) {
  RunState s = plain_layer();
  s.TFLOW = 0.0f;  // no injection step: NFRONT = 0
  s.NPRINT = 1;
  s = injected(s);
  ASSERT_EQ(s.NFRONT, 0);
  const RunState before = s;
  MemoryReport r;
  run_soak(s, r.report);
  EXPECT_EQ(s.CA, before.CA);
  EXPECT_EQ(s.CB, before.CB);
  const std::vector<std::string> lines = lines_under(r.text(), kSoakColumns);
  ASSERT_EQ(lines.size(), 10u);
  for (const std::string& line : lines) EXPECT_EQ(field_value(line, 22, 35), 0.0);
}

// A hand-set window for single-step checks.
RunState one_step_window(float RATEK) {
  RunState s = plain_layer();
  s.RATEK = RATEK;
  s.TSOAK = s.DT;  // one step
  start(s);
  MemoryReport r;
  begin_injection(s, r.report);  // RI, BETA1
  s.ISTART = 2;
  s.NFRONT = kCells;
  return s;
}

TEST(Soak, FloorTakesANotBAndTheRemainderIsLost) {
  RunState s = one_step_window(35.0f);  // DECAY about 0.82
  s.CA[5] = 1.05e-7f;
  s.CB[5] = 0.0f;
  MemoryReport r;
  run_soak(s, r.report);
  ASSERT_LT(s.DECAY, 0.9f);
  EXPECT_EQ(s.CA[5], 0.0f);
  EXPECT_EQ(s.CAN[5], 0.0f);
  // B gained only the part of A that decayed, and is kept below EPS.
  const double decayed = 1.05e-7 * (1.0 - s.DECAY) * s.BETA1;
  EXPECT_NEAR(s.CB[5], decayed, 1e-6 * decayed);
  EXPECT_LT(s.CB[5], s.EPS);
}

// B gains (CA - CA x DECAY) x BETA1 in one expression: the product enters
// unrounded, not as stored in CAN. TWOB = 4 and ALPHA = 1 make DECAY the real
// nearest 3/5; BETA1 = 1.75. Exact values from
// tests/reference/precision_reference.py (section "soak"); with the stored
// product each cell's B would be the real in its comment.
struct DecayCase {
  float CA, CB;
  float CAN, B;  // after the step
};

const DecayCase kDecays[] = {
    {0.03f, 0.50f, 0x1.26e97ap-6f, 0x1.0ac084p-1f},  // 0x1.0ac082p-1
    {0.07f, 0.00f, 0x1.581064p-5f, 0x1.916872p-5f},  // 0x1.91687p-5
    {0.09f, 0.00f, 0x1.ba5e38p-5f, 0x1.020c4ap-4f},  // 0x1.020c48p-4
    {0.11f, 0.00f, 0x1.0e5604p-4f, 0x1.3b6458p-4f},  // 0x1.3b645ap-4
    {0.13f, 0.50f, 0x1.3f7ceep-4f, 0x1.2e978ep-1f},  // 0x1.2e978cp-1
    {0.14f, 0.00f, 0x1.581064p-4f, 0x1.916872p-4f},  // 0x1.91687p-4
};

TEST(SoakPrecision, BUpdateUsesTheUnroundedDecayedA) {
  RunState s = one_step_window(2.0f);
  s.TWOB = 4.0f;
  s.ALPHA = 1.0f;
  s.BETA1 = 1.75f;
  const int first = 2;
  for (std::size_t k = 0; k < std::size(kDecays); ++k) {
    s.CA[first + k] = kDecays[k].CA;
    s.CB[first + k] = kDecays[k].CB;
  }
  MemoryReport r;
  run_soak(s, r.report);
  ASSERT_EQ(s.NSOAK, 1);
  EXPECT_EQ(s.DECAY, 0x1.333334p-1f);
  for (std::size_t k = 0; k < std::size(kDecays); ++k) {
    SCOPED_TRACE(testing::Message() << "CA " << kDecays[k].CA << ", CB " << kDecays[k].CB);
    EXPECT_EQ(s.CA[first + k], kDecays[k].CAN);
    EXPECT_EQ(s.CB[first + k], kDecays[k].B);
  }
}

}  // namespace
}  // namespace swctt
