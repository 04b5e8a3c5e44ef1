#include "cells/injection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "cells/layer_fixture.h"
#include "state/error.h"

namespace swctt {
namespace {

using cells_testing::expect_progress_lines;
using cells_testing::field_value;
using cells_testing::kInjectionColumns;
using cells_testing::lines_under;
using cells_testing::MemoryReport;
using cells_testing::plain_layer;
using cells_testing::PrintCase;
using cells_testing::report_lines;
using cells_testing::start;

// Amount of tracer that one step of full inlet concentration carries into
// the layer: CINJ x QINJ x DT x 5.614583 ft3 (= CINJ x VCELL x DTAU).
double inflow_per_step(const RunState& s) { return double{s.CINJ} * s.QINJ * s.DT * 5.614583; }

TEST(Injection, WithoutStepsWritesOnlyItsHeadings) {
  RunState s = plain_layer();
  s.TFLOW = 0.005f;  // q = 0.5: no step
  s.NPRINT = 1;
  start(s);
  MemoryReport r;
  run_injection(s, r.report);
  EXPECT_EQ(s.NINJ, 0);
  EXPECT_EQ(s.NFRONT, 0);
  EXPECT_EQ(s.ISTART, 2);
  EXPECT_EQ(s.BETA1, s.BETA + 1.0f);
  // R8: two empty lines, the heading, two empty lines; R9: one line.
  const std::vector<std::string> lines = report_lines(r.text());
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_NE(lines[2].find("INJECTION PHASE"), std::string::npos);
  EXPECT_NE(lines[5].find(" BARRELS"), std::string::npos);
}

struct InletCase {
  int line;
  float TINJ, DT, TFLOW;
  std::int32_t last_injecting_step;  // steps after it run with CAN(1) = 0
};

const InletCase kInletCases[] = {
    // N x DT at step 10 stores as exactly 1.0, which does not exceed TINJ.
    {__LINE__, 1.0f, 0.1f, 1.5f, 10},
    // A slug that lasts the whole injection.
    {__LINE__, 1.5f, 0.1f, 1.5f, 15},
    {__LINE__, 0.0f, 0.1f, 0.5f, 0},
};

TEST(Injection, InletCarriesCinjUntilTheEndTimePassesTinj) {
  for (const InletCase& row : kInletCases) {
    SCOPED_TRACE(row.line);
    RunState s = plain_layer();
    s.TINJ = row.TINJ;
    s.DT = row.DT;
    s.TFLOW = row.TFLOW;
    start(s);
    MemoryReport r;
    begin_injection(s, r.report);
    for (std::int32_t N = 1; N <= s.NINJ; ++N) {
      injection_step(s, r.report, N);
      const float inlet = N <= row.last_injecting_step ? s.CINJ : 0.0f;
      ASSERT_EQ(s.CAN[1], inlet) << "step " << N;
      // While ISTART is 2 the copy carries the inlet into the old level.
      ASSERT_EQ(s.ISTART, 2);
      ASSERT_EQ(s.CA[1], inlet) << "step " << N;
    }
  }
}

TEST(Injection, ProgressLineEveryNprintSteps) {
  const PrintCase cases[] = {
      {__LINE__, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {__LINE__, 3, {3, 6, 9}},
      {__LINE__, 10, {10}},
      {__LINE__, 11, {}},
      {__LINE__, 0, {}},
      {__LINE__, -1, {}},
  };
  for (const PrintCase& row : cases) {
    SCOPED_TRACE(row.line);
    RunState s = plain_layer();
    s.TFLOW = 0.1f;  // 10 steps
    s.NPRINT = row.NPRINT;
    start(s);
    MemoryReport r;
    run_injection(s, r.report);
    // BBLS (columns 5-18) is N x DT x QINJ of the printed step N.
    expect_progress_lines(lines_under(r.text(), kInjectionColumns), row.printed_steps,
                          double{s.DT} * s.QINJ, 5, 18);
  }
}

// (1 + BETA) A + B is moved, not made: after step N the tracer in place is
// the inflow of N - 1/2 full steps while the slug enters (step 1 averages 0
// and CINJ at the inlet), and of the whole slug afterwards, reaction or not.
TEST(Injection, TracerInPlaceIsWhatEnteredTheLayer) {
  for (const float RATEK : {0.0f, 0.2f, 5.0f}) {
    SCOPED_TRACE(testing::Message() << "RATEK = " << RATEK);
    RunState s = plain_layer();
    s.RATEK = RATEK;
    s.NPRINT = 1;
    start(s);
    MemoryReport r;
    run_injection(s, r.report);
    const std::vector<std::string> lines = lines_under(r.text(), kInjectionColumns);
    ASSERT_EQ(lines.size(), 100u);
    const int slug_steps = 50;  // TINJ / DT; step 50 ends at 0.5 exactly as a real
    for (int N = 1; N <= 100; ++N) {
      const double entered = inflow_per_step(s) * std::min(N - 0.5, double{slug_steps});
      // Float sums over a band of about 20 cells, and the floor at the band's
      // edges, stay well inside 1e-5 of the amount.
      EXPECT_NEAR(field_value(lines[N - 1], 22, 35), entered, 1e-5 * entered) << "step " << N;
    }
  }
}

TEST(Injection, LeavesACleanFrontAndAWindowBehindTheSlug) {
  RunState s = plain_layer();
  s.TINJ = 0.1f;
  s.TFLOW = 3.0f;  // the chase water pushes the slug off the first cells
  start(s);
  MemoryReport r;
  run_injection(s, r.report);

  ASSERT_GT(s.ISTART, 2);
  EXPECT_EQ(s.INEXT, s.ISTART);
  ASSERT_GT(s.NFRONT, s.ISTART);
  ASSERT_LE(s.NFRONT, kCells);
  EXPECT_LE(s.CAN[s.NFRONT], s.EPS);
  EXPECT_LE(s.CBN[s.NFRONT], s.EPS);
  for (int I = 1; I < s.ISTART; ++I) {
    EXPECT_LE(s.CA[I], s.EPS) << "cell " << I;
    EXPECT_LE(s.CB[I], s.EPS) << "cell " << I;
  }
  for (int I = s.ISTART - 1; I <= s.NFRONT; ++I) {
    EXPECT_EQ(s.CA[I], s.CAN[I]) << "cell " << I;
    EXPECT_EQ(s.CB[I], s.CBN[I]) << "cell " << I;
  }
  // Nothing beyond the front was ever swept; the spare cell 251 holds zero.
  for (int I = s.NFRONT + 1; I <= kCells + 1; ++I) {
    ASSERT_EQ(s.CA[I], 0.0f);
    ASSERT_EQ(s.CB[I], 0.0f);
    ASSERT_EQ(s.CAN[I], 0.0f);
    ASSERT_EQ(s.CBN[I], 0.0f);
  }
}

TEST(Injection, InletTooWeakToReachCellTwo) {
  RunState s = plain_layer();
  s.CINJ = 1.0e-9f;  // cell 2 stays below EPS in step 1
  s.TFLOW = s.DT;
  s.NPRINT = 1;
  start(s);
  MemoryReport r;
  run_injection(s, r.report);
  EXPECT_EQ(s.NFRONT, 2);
  EXPECT_EQ(s.ISTART, 2);
  EXPECT_EQ(s.CA[1], s.CINJ);  // cells 1 and 2 are copied
  EXPECT_EQ(s.CA[2], 0.0f);
  const std::vector<std::string> lines = lines_under(r.text(), kInjectionColumns);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(field_value(lines[0], 22, 35), 0.0);  // the front cell is not counted
}

// Cells of 0.02 ft: the slug's reach of about 7 ft lies far beyond cell 250.
RunState layer_reaching_the_edge() {
  RunState s = plain_layer();
  s.XLMIX = 0.02f;
  s.NPRINT = 1;
  start(s);
  return s;
}

std::string edge_message(int N) {
  return "data set 1, layer 1: the tracer has reached the outer edge of the model (cell 250) "
         "during injection step " +
         std::to_string(N) + "; use a larger mixing length XLMIX or a shorter injection";
}

TEST(Injection, TracerReachingCell250StopsTheLayer) {
  RunState s = layer_reaching_the_edge();
  MemoryReport r;
  begin_injection(s, r.report);
  std::int32_t N = 1;
  std::int32_t front_before = 0;
  try {
    for (; N <= s.NINJ; ++N) {
      front_before = s.NFRONT;
      injection_step(s, r.report, N);
    }
    FAIL() << "the tracer never reached cell 250";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), edge_message(N));
  }
  EXPECT_EQ(s.NFRONT, front_before);
  EXPECT_LE(s.NFRONT, kCells);
  // The lines of the steps before stay in the report.
  EXPECT_EQ(lines_under(r.text(), kInjectionColumns).size(), static_cast<std::size_t>(N - 1));
  EXPECT_EQ(s.CA[kCells + 1], 0.0f);
  EXPECT_EQ(s.CAN[kCells + 1], 0.0f);
  EXPECT_EQ(s.CBN[kCells + 1], 0.0f);

  RunState whole = layer_reaching_the_edge();
  MemoryReport whole_report;
  try {
    run_injection(whole, whole_report.report);
    FAIL() << "no failure from the whole phase";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), edge_message(N));
  }
}

// TINJ_T = N x DT as a real; BBLS = N x DT x QINJ from the unrounded N x DT.
// Exact values from tests/reference/precision_reference.py (section
// "injection"), with QINJ = 137.3 and DT = 0.013 as reals; in the steps the
// comments name, BBLS from the stored TINJ_T would be another real.
struct EndTimeCase {
  std::int32_t N;
  float TINJ_T, BBLS;
};

const EndTimeCase kEndTimes[] = {
    {1, 0x1.a9fbe8p-7f, 0x1.c8ef36p+0f},    // both chains agree
    {5, 0x1.0a3d7p-4f, 0x1.1d9582p+3f},     // from TINJ_T: 0x1.1d958p+3
    {10, 0x1.0a3d7p-3f, 0x1.1d9582p+4f},    // from TINJ_T: 0x1.1d958p+4
    {15, 0x1.8f5c2ap-3f, 0x1.ac6042p+4f},   // from TINJ_T: 0x1.ac6044p+4
    {17, 0x1.c49ba6p-3f, 0x1.e57e2ap+4f},   // from TINJ_T: 0x1.e57e28p+4
    {100, 0x1.4ccccep+0f, 0x1.64fae2p+7f},  // from TINJ_T: 0x1.64fae4p+7
};

TEST(InjectionPrecision, VolumeStartsFromTheUnroundedEndTime) {
  RunState s = plain_layer();
  s.QITOT = 137.3f;
  s.DT = 0.013f;
  s.TFLOW = 1.3f;  // 100 steps
  s.NPRINT = 1;
  start(s);
  MemoryReport r;
  begin_injection(s, r.report);
  ASSERT_EQ(s.NINJ, 100);
  const EndTimeCase* next = std::begin(kEndTimes);
  for (std::int32_t N = 1; N <= s.NINJ; ++N) {
    injection_step(s, r.report, N);
    if (next != std::end(kEndTimes) && next->N == N) {
      EXPECT_EQ(s.TINJ_T, next->TINJ_T) << "step " << N;
      EXPECT_EQ(s.BBLS, next->BBLS) << "step " << N;
      ++next;
    }
  }
  EXPECT_EQ(next, std::end(kEndTimes));
}

}  // namespace
}  // namespace swctt
