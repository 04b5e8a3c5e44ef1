#include "cells/production.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "cells/injection.h"
#include "cells/layer_fixture.h"
#include "cells/soak.h"
#include "state/error.h"
#include "state/precision.h"

namespace swctt {
namespace {

using cells_testing::count_lines_with;
using cells_testing::expect_progress_lines;
using cells_testing::kProductionColumns;
using cells_testing::lines_under;
using cells_testing::MemoryReport;
using cells_testing::plain_layer;
using cells_testing::PrintCase;
using cells_testing::RecordingObserver;
using cells_testing::report_lines;
using cells_testing::start;

constexpr const char* kEndByTime = "END BECAUSE OF TIME";
constexpr const char* kEndByDepletion = "END BECAUSE TRACER ALL OUT";

// The layer through injection and soak, as production finds it.
RunState soaked(RunState s) {
  start(s);
  MemoryReport r;
  run_injection(s, r.report);
  run_soak(s, r.report);
  return s;
}

// A layer whose window and levels a test sets by hand: the layer start and
// the table build have run, no injection step.
RunState hand_set(RunState s) {
  start(s);
  MemoryReport r;
  begin_injection(s, r.report);
  s.CAN[1] = 0.0f;
  return s;
}

struct PhaseRun {
  MemoryReport report;
  RecordingObserver observer;
  const std::string& text() const { return report.text(); }
};

void produce(RunState& s, PhaseRun& run) {
  run.observer.ended(run_production(s, run.report.report, run.observer));
}

// The real nearest the exact sum of a few reals. The sum is formed in
// double, and the rounding error of each addition (two-sum) shows that it is
// exact there: the operands lie within 29 binary places of one another.
float nearest_to_sum(std::initializer_list<float> terms) {
  double sum = 0.0;
  for (const float term : terms) {
    const double next = sum + term;
    const double back = next - sum;
    EXPECT_EQ((sum - (next - back)) + (term - back), 0.0) << "the sum is not exact in a double";
    sum = next;
  }
  return static_cast<float>(sum);
}

TEST(Production, TracerProducedPlusTracerLeftStaysWhatWasInPlace) {
  int rounded_twice_differs = 0;  // steps whose MBTOT shows the one rounding
  for (const float RATEK : {0.0f, 0.2f}) {
    SCOPED_TRACE(testing::Message() << "RATEK = " << RATEK);
    RunState s = plain_layer();
    s.RATEK = RATEK;
    s.TPROD = 3.0f;  // 300 steps: most of the tracer comes back, little runs below the floor
    s = soaked(s);
    double in_place = 0.0;
    for (int I = 2; I <= s.NFRONT; ++I) {
      in_place += (double{s.CA[I]} * s.BETA1 + s.CB[I]) * s.VCELL / s.RI[I];
    }
    PhaseRun run;
    produce(s, run);
    ASSERT_EQ(run.observer.steps.size(), 300u);
    EXPECT_GT(run.observer.steps.back().CUMA + run.observer.steps.back().CUMB, 0.9 * in_place);
    for (const auto& step : run.observer.steps) {
      // CA2Q (mean of old and new A in cell 2 times the step's volume) is
      // the outflow of the trapezoidal balance, so the sum holds up to float
      // sums over the band and 300 roundings of CUMA: 1e-5 of the amount.
      ASSERT_NEAR(step.MBTOT, in_place, 1e-5 * in_place) << "step " << step.NLAST;
      // MBTOT is the exact MBIN + CUMA + CUMB, rounded once.
      ASSERT_EQ(step.MBTOT, nearest_to_sum({step.MBIN, step.CUMA, step.CUMB}))
          << "step " << step.NLAST;
      if (nearest_to_sum({nearest_to_sum({step.MBIN, step.CUMA}), step.CUMB}) != step.MBTOT) {
        ++rounded_twice_differs;
      }
    }
  }
  EXPECT_GT(rounded_twice_differs, 0) << "these steps cannot tell one rounding from two";
}

TEST(Production, EndsByTimeAndAddsEveryStepToTheStepTables) {
  RunState s = plain_layer();
  s.TPROD = 0.5f;  // 50 steps
  s.NPRINT = 1;
  s.TINJ = s.TFLOW;  // the inlet still holds CINJ when injection ends
  s = soaked(s);
  ASSERT_EQ(s.CAN[1], s.CINJ);
  s.NLAST = 999;
  for (int K = 1; K <= kSteps; ++K) {
    s.CAQ[K] = 1.0f;  // what earlier layers left
    s.CBQ[K] = 2.0f;
  }
  s.CUMA = s.CUMB = 7.0f;  // both cleared at the set-up
  s.IPR = 4;               // IPR starts at 0: still one line per step
  PhaseRun run;
  produce(s, run);
  EXPECT_EQ(s.NPROD, 50);
  EXPECT_EQ(s.NLAST, 50);
  EXPECT_EQ(s.EPSMB, 1.0e-4f);
  // DVOL = 100 x 0.01f = 1 - 3 x 2^-27, whose nearest real is 1; DV2 =
  // DVOL / 2 x 5.614583 is then half the real 5.614583, exactly.
  EXPECT_EQ(s.DVOL, 1.0f);
  EXPECT_EQ(s.DV2, 0x1.675554p+1f);
  EXPECT_EQ(s.DV2, 5.614583f / 2);
  ASSERT_EQ(run.observer.ends, 1);
  EXPECT_EQ(run.observer.end, ProductionEnd::kTime);
  ASSERT_EQ(run.observer.steps.size(), 50u);
  EXPECT_EQ(run.observer.steps.front().CUMA, run.observer.steps.front().CA2Q);
  for (int N = 1; N <= 50; ++N) {
    const auto& step = run.observer.steps[N - 1];
    EXPECT_EQ(step.NLAST, N);
    EXPECT_EQ(s.CAQ[N], nearest_to_sum({1.0f, step.CA2Q}));
    EXPECT_EQ(s.CBQ[N], nearest_to_sum({2.0f, step.CB2Q}));
  }
  EXPECT_EQ(s.CAQ[51], 1.0f);
  // The well node is never swept: the copy gives it the set-up's zero.
  EXPECT_EQ(s.CAN[1], 0.0f);
  EXPECT_EQ(s.CA[1], 0.0f);
  EXPECT_EQ(lines_under(run.text(), kProductionColumns).size(), 50u);
  EXPECT_EQ(count_lines_with(run.text(), kEndByTime), 1);
  EXPECT_EQ(count_lines_with(run.text(), kEndByDepletion), 0);
}

TEST(Production, ProgressLineEveryNprintRecordedSteps) {
  const PrintCase cases[] = {
      {__LINE__, 7, {7, 14, 21, 28}},
      {__LINE__, 30, {30}},
      {__LINE__, 31, {}},
      {__LINE__, 0, {}},
      {__LINE__, -1, {}},
  };
  for (const PrintCase& row : cases) {
    SCOPED_TRACE(row.line);
    RunState s = plain_layer();
    s.TPROD = 0.3f;  // 30 steps
    s.NPRINT = row.NPRINT;
    s = soaked(s);
    PhaseRun run;
    produce(s, run);
    ASSERT_EQ(run.observer.steps.size(), 30u);
    // BBLS (columns 17-29) is N x DT x QPROD of the printed step N.
    expect_progress_lines(lines_under(run.text(), kProductionColumns), row.printed_steps,
                          double{s.DT} * s.QPROD, 17, 29);
    EXPECT_EQ(count_lines_with(run.text(), kEndByTime), 1);
  }
}

TEST(Production, EndsWhenTheTracerIsAllOut) {
  RunState s = plain_layer();
  s.TPROD = 10.0f;  // 1000 steps, longer than the tracer lasts
  s.NPRINT = 1;
  const RunState layer = soaked(s);
  s = layer;
  PhaseRun run;
  produce(s, run);
  ASSERT_EQ(run.observer.end, ProductionEnd::kDepletion);
  ASSERT_EQ(run.observer.ends, 1);
  const std::int32_t recorded = s.NLAST;
  ASSERT_GT(recorded, 0);
  ASSERT_LT(recorded, s.NPROD);
  EXPECT_EQ(run.observer.steps.size(), static_cast<std::size_t>(recorded));
  EXPECT_EQ(lines_under(run.text(), kProductionColumns).size(), static_cast<std::size_t>(recorded));
  EXPECT_EQ(count_lines_with(run.text(), kEndByDepletion), 1);
  EXPECT_EQ(count_lines_with(run.text(), kEndByTime), 0);
  // The depleted step reaches neither the sums nor the step tables.
  EXPECT_EQ(s.CAQ[recorded + 1], 0.0f);
  EXPECT_EQ(s.CBQ[recorded + 1], 0.0f);
  EXPECT_EQ(s.CUMA, run.observer.steps.back().CUMA);
  EXPECT_EQ(s.CUMB, run.observer.steps.back().CUMB);
  for (const auto& step : run.observer.steps) ASSERT_GE(step.MBIN, 1.0e-4f);

  // Had the depleted step been recorded, it would have been a print step.
  for (const std::int32_t NPRINT : {recorded + 1, recorded}) {
    SCOPED_TRACE(testing::Message() << "NPRINT = " << NPRINT);
    RunState again = layer;
    again.NPRINT = NPRINT;
    PhaseRun rerun;
    produce(again, rerun);
    EXPECT_EQ(again.NLAST, recorded);
    EXPECT_EQ(lines_under(rerun.text(), kProductionColumns).size(), NPRINT == recorded ? 1u : 0u);
  }
}

struct QuickEndCase {
  int line;
  float TFLOW;           // 0: no injection step, NFRONT = 0
  std::int32_t NFRONT;   // set by hand when positive
  float TPROD_in_steps;  // TPROD / DT
  const char* end_text;
  ProductionEnd end;
};

TEST(Production, EndsBeforeRecordingAnyStep) {
  const QuickEndCase cases[] = {
      // F <= 2 at the first step: the sweep visits no cell, MBIN is 0.
      {__LINE__, 0.0f, 0, 8.0f, kEndByDepletion, ProductionEnd::kDepletion},
      {__LINE__, 1.0f, 1, 8.0f, kEndByDepletion, ProductionEnd::kDepletion},
      // NPROD = 0 (q = 0.5) or negative: no step at all.
      {__LINE__, 1.0f, 0, 0.5f, kEndByTime, ProductionEnd::kTime},
      {__LINE__, 1.0f, 0, -3.0f, kEndByTime, ProductionEnd::kTime},
  };
  for (const QuickEndCase& row : cases) {
    SCOPED_TRACE(row.line);
    RunState s = plain_layer();
    s.DT = 0.125f;  // TPROD / DT exact
    s.TINJ = 0.25f;
    s.TFLOW = row.TFLOW;
    s.TPROD = row.TPROD_in_steps * s.DT;
    s.NPRINT = 1;
    s = soaked(s);
    if (row.NFRONT > 0) s.NFRONT = row.NFRONT;
    s.NLAST = 7;  // an earlier layer's
    PhaseRun run;
    produce(s, run);
    EXPECT_EQ(s.NLAST, 7);
    EXPECT_TRUE(run.observer.steps.empty());
    EXPECT_EQ(run.observer.ends, 1);
    EXPECT_EQ(run.observer.end, row.end);
    // R13 (2 empty, heading, 2 empty), R14, then the end record (2 empty, text).
    const std::vector<std::string> lines = report_lines(run.text());
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[2], std::string(44, ' ') + "PRODUCTION PHASE");
    EXPECT_NE(lines[5].find(kProductionColumns), std::string::npos);
    EXPECT_EQ(lines[8], std::string(9, ' ') + row.end_text);
    for (int K = 1; K <= kSteps; ++K) ASSERT_EQ(s.CAQ[K], 0.0f);
  }
}

struct WindowCase {
  int line;
  float A9;  // A in cell 9: 0 makes it come out clean
  std::int32_t INEXT, ISTART, NFRONT;
};

// Injection left the front at cell 9 with ISTART = INEXT = 5. Cells 8 to 4
// hold tracer; cell 3 comes out clean with B exactly at EPS (clean, not
// floored), so leaving it out of MBIN shows. Short steps (DTAU about 1e-3)
// keep the tracer from spreading: PA is about 1e-4.
TEST(Production, SweepWindowFollowsTheCleanCells) {
  const WindowCase cases[] = {
      // Cell 9 clean (9 > ISTART): INEXT = 9; cell 3 clean: ISTART = 3.
      {__LINE__, 0.0f, 9, 3, 10},
      // No clean cell outside ISTART: INEXT stays 5, so NFRONT = ISTART + 1.
      {__LINE__, 1.0e-3f, 5, 3, 6},
  };
  for (const WindowCase& row : cases) {
    SCOPED_TRACE(row.line);
    RunState s = plain_layer();
    s.QITOT = s.QPTOT = 1.0f;
    s.XLMIX = 10.0f;
    s.DT = 0.2f;
    s.TPROD = 0.2f;  // one step
    s.RATEK = 0.0f;
    s = hand_set(s);
    s.NFRONT = 9;
    s.ISTART = s.INEXT = 5;
    for (int I = 5; I <= 8; ++I) s.CA[I] = 1.0e-3f;
    s.CA[9] = row.A9;

    // Production's own TB(3), to put B of cell 3 at exactly EPS after the step.
    RunState tables = s;
    PhaseRun probe;
    tables.TPROD = 0.0f;
    produce(tables, probe);
    float B3 = static_cast<float>(Wide{kEps} / tables.TB[3]);
    for (int tries = 0; static_cast<float>(Wide{tables.TB[3]} * B3) != kEps; ++tries) {
      ASSERT_LT(tries, 8);
      B3 = std::nextafter(B3, static_cast<float>(Wide{tables.TB[3]} * B3) < kEps ? 1.0f : 0.0f);
    }
    s.CB[3] = B3;

    PhaseRun run;
    produce(s, run);
    ASSERT_EQ(run.observer.steps.size(), 1u);
    const auto& step = run.observer.steps[0];
    EXPECT_EQ(step.INEXT, row.INEXT);
    EXPECT_EQ(step.ISTART, row.ISTART);
    EXPECT_EQ(step.NFRONT, row.NFRONT);
    ASSERT_EQ(s.CAN[3], 0.0f);
    ASSERT_EQ(s.CBN[3], kEps);
    for (int I = 4; I <= 8; ++I) ASSERT_GT(s.CAN[I], kEps) << "cell " << I;

    // MBIN: cells 9 down to 4 only, (A x BETA1 + B) x VCELL / RI(I).
    double expected = 0.0;
    for (int I = 9; I >= 4; --I) {
      expected += (double{s.CAN[I]} * s.BETA1 + s.CBN[I]) * s.VCELL / s.RI[I];
    }
    // Six float additions stay within 1e-6 of the sum; cell 3 would add more.
    const double tolerance = 1e-6 * expected;
    ASSERT_GT(double{kEps} * s.VCELL / s.RI[3], 4.0 * tolerance);
    EXPECT_NEAR(step.MBIN, expected, tolerance);
    // The copy runs over 1..NFRONT.
    for (int I = 1; I <= row.NFRONT; ++I) {
      ASSERT_EQ(s.CA[I], s.CAN[I]) << "cell " << I;
      ASSERT_EQ(s.CB[I], s.CBN[I]) << "cell " << I;
    }
  }
}

TEST(Production, FrontAtTheLastCellReadsTheZeroSpare) {
  RunState s = plain_layer();
  s.TPROD = 0.05f;  // 5 steps
  s.RATEK = 1.0f;
  s = hand_set(s);
  s.NFRONT = kCells;  // injection left the front at cell 250
  s.ISTART = s.INEXT = 245;
  for (int I = 245; I <= 249; ++I) s.CA[I] = 1.0e-3f;
  PhaseRun run;
  produce(s, run);
  ASSERT_EQ(run.observer.steps.size(), 5u);
  // Cell 250 (outer neighbour: the spare) comes out clean.
  EXPECT_EQ(run.observer.steps[0].INEXT, kCells);
  EXPECT_EQ(run.observer.steps[0].NFRONT, kCells + 1);
  for (const CellArray* cells : {&s.CA, &s.CB, &s.CAN, &s.CBN}) {
    EXPECT_EQ((*cells)[kCells + 1], 0.0f);
  }
}

struct StopCase {
  int line;
  float QPTOT, FPROD;
  const char* cause;
};

TEST(Production, ALayerWithoutProductionTimeScaleStops) {
  const StopCase cases[] = {
      {__LINE__, 100.0f, 0.0f,
       "the layer produces nothing (QPTOT x FPROD = 0), so its production phase cannot be run"},
      {__LINE__, 0.0f, 1.0f,
       "the layer produces nothing (QPTOT x FPROD = 0), so its production phase cannot be run"},
      // A rate so small that DT x FLUX / XLMIX^2 rounds to 0.
      {__LINE__, 1.0e-44f, 1.0f,
       "the production time step DT x FLUX / XLMIX^2 is zero at the layer's production rate; "
       "check DT, XLMIX and QPTOT x FPROD"},
  };
  for (const StopCase& row : cases) {
    SCOPED_TRACE(row.line);
    RunState s = plain_layer();
    s.QPTOT = row.QPTOT;
    s.FPROD = row.FPROD;
    s = soaked(s);
    PhaseRun run;
    try {
      produce(s, run);
      FAIL() << "no failure";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), std::string("data set 1, layer 1: ") + row.cause);
    }
    EXPECT_EQ(count_lines_with(run.text(), "PRODUCTION PHASE"), 0);
    EXPECT_EQ(run.observer.ends, 0);
  }
}

// The production scales by their rounding chain: DTAU from the unrounded
// FLUX, TWOB doubling (BETA + 1) / DTAU over the stored DTAU, ALPHA over the
// stored FLUX, ADT from the unrounded ALPHA; DV2 from the stored DVOL. The
// plain layer with XLMIX = 1.3 (BETA = 0.75); exact values from
// tests/reference/precision_reference.py (section "production"). Each rate is
// one at which a wrong chain changes a stored value, as its comment says.
struct RescaleCase {
  float QPTOT;
  float FLUX, DTAU, TWOB, ALPHA, ADT, DVOL, DV2;
};

const RescaleCase kRescales[] = {
    // DTAU from the stored FLUX: DTAU 0x1.1537bap-7, TWOB 0x1.9db604p+8, ADT
    // 0x1.0624dep-9. TWOB over the unrounded DTAU: 0x1.9db604p+8. DV2 from the
    // unrounded DVOL: 0x1.6ff512p-4.
    {3.2f, 0x1.6e0392p+0f, 0x1.1537b8p-7f, 0x1.9db606p+8f, 0x1.e428fap-3f, 0x1.0624dcp-9f,
     0x1.0624dep-5f, 0x1.6ff514p-4f},
    // ALPHA over the unrounded FLUX: ADT 0x1.0624dcp-9.
    {3.3f, 0x1.7973acp+0f, 0x1.1de176p-7f, 0x1.912cap+8f, 0x1.d57d14p-3f, 0x1.0624dep-9f,
     0x1.0e5604p-5f, 0x1.7b74bap-4f},
    // ADT from the stored ALPHA: 0x1.0624dcp-9.
    {3.5f, 0x1.9053e6p+0f, 0x1.2f34f2p-7f, 0x1.7a4004p+8f, 0x1.baa92p-3f, 0x1.0624dep-9f,
     0x1.1eb852p-5f, 0x1.92740cp-4f},
};

TEST(ProductionPrecision, RescaleFollowsTheRoundingChain) {
  for (const RescaleCase& row : kRescales) {
    SCOPED_TRACE(testing::Message() << "QPTOT = " << row.QPTOT);
    RunState s = plain_layer();
    s.XLMIX = 1.3f;
    s.QPTOT = row.QPTOT;
    s.TPROD = 0.0f;
    s = hand_set(s);
    ASSERT_EQ(s.BETA, 0.75f);
    PhaseRun run;
    produce(s, run);
    EXPECT_EQ(s.FLUX, row.FLUX);
    EXPECT_EQ(s.DTAU, row.DTAU);
    EXPECT_EQ(s.TWOB, row.TWOB);
    EXPECT_EQ(s.ALPHA, row.ALPHA);
    EXPECT_EQ(s.ADT, row.ADT);
    EXPECT_EQ(s.DVOL, row.DVOL);
    EXPECT_EQ(s.DV2, row.DV2);
  }
}

// TIME = N x DT as a real; BBLS = N x DT x QPROD from the unrounded N x DT.
// Exact values from tests/reference/precision_reference.py (section
// "production"), with QPROD = 71.9 and DT = 0.013 as reals; in the steps the
// comments name, BBLS from the stored TIME would be another real.
struct ElapsedCase {
  std::int32_t N;
  float TIME, BBLS;
};

const ElapsedCase kElapsed[] = {
    {1, 0x1.a9fbe8p-7f, 0x1.de91p-1f},      // both chains agree
    {7, 0x1.74bc6cp-4f, 0x1.a2beep+2f},     // from TIME: 0x1.a2bee2p+2
    {11, 0x1.24dd3p-3f, 0x1.4903bp+3f},     // from TIME: 0x1.4903b2p+3
    {14, 0x1.74bc6cp-3f, 0x1.a2beep+3f},    // from TIME: 0x1.a2bee2p+3
    {15, 0x1.8f5c2ap-3f, 0x1.c0a7fp+3f},    // from TIME: 0x1.c0a7f2p+3
    {100, 0x1.4ccccep+0f, 0x1.75e148p+6f},  // from TIME: 0x1.75e14ap+6
};

TEST(ProductionPrecision, VolumeStartsFromTheUnroundedTime) {
  RunState s = plain_layer();
  s.QITOT = 137.3f;
  s.QPTOT = 71.9f;
  s.DT = 0.013f;
  s.TINJ = 0.39f;
  s.TFLOW = 0.65f;
  s.TPROD = 1.3f;  // 100 steps
  s = soaked(s);
  PhaseRun run;
  produce(s, run);
  ASSERT_EQ(run.observer.steps.size(), 100u);
  for (const ElapsedCase& row : kElapsed) {
    const auto& step = run.observer.steps[static_cast<std::size_t>(row.N - 1)];
    EXPECT_EQ(step.TIME, row.TIME) << "step " << row.N;
    EXPECT_EQ(step.BBLS, row.BBLS) << "step " << row.N;
  }
}

}  // namespace
}  // namespace swctt
