#include "cells/production.h"

#include <gtest/gtest.h>

#include <cmath>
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
using cells_testing::kProductionColumns;
using cells_testing::lines_under;
using cells_testing::MemoryReport;
using cells_testing::plain_layer;
using cells_testing::PrintCase;
using cells_testing::expect_progress_lines;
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

TEST(Production, TracerProducedPlusTracerLeftStaysWhatWasInPlace) {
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
      ASSERT_EQ(step.MBTOT, static_cast<float>((Wide{step.MBIN} + step.CUMA) + step.CUMB));
    }
  }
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
  s.IPR = 4;  // IPR starts at 0: still one line per step
  PhaseRun run;
  produce(s, run);
  EXPECT_EQ(s.NPROD, 50);
  EXPECT_EQ(s.NLAST, 50);
  EXPECT_EQ(s.EPSMB, 1.0e-4f);
  EXPECT_EQ(s.DVOL, static_cast<float>(Wide{s.QPROD} * s.DT));
  // DV2 = DVOL / 2 x 5.614583 from the stored DVOL.
  EXPECT_EQ(s.DV2, static_cast<float>(Wide{s.DVOL} / 2.0L * Wide{5.614583f}));
  ASSERT_EQ(run.observer.ends, 1);
  EXPECT_EQ(run.observer.end, ProductionEnd::kTime);
  ASSERT_EQ(run.observer.steps.size(), 50u);
  EXPECT_EQ(run.observer.steps.front().CUMA, run.observer.steps.front().CA2Q);
  for (int N = 1; N <= 50; ++N) {
    const auto& step = run.observer.steps[N - 1];
    EXPECT_EQ(step.NLAST, N);
    EXPECT_EQ(s.CAQ[N], static_cast<float>(1.0L + step.CA2Q));
    EXPECT_EQ(s.CBQ[N], static_cast<float>(2.0L + step.CB2Q));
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
  EXPECT_EQ(lines_under(run.text(), kProductionColumns).size(),
            static_cast<std::size_t>(recorded));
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
    EXPECT_EQ(lines_under(rerun.text(), kProductionColumns).size(),
              NPRINT == recorded ? 1u : 0u);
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
// stored FLUX, ADT from the unrounded ALPHA; DV2 from the stored DVOL. Across many rates each of the
// other choices would differ somewhere.
TEST(ProductionPrecision, RescaleFollowsTheRoundingChain) {
  int faults_seen[5] = {0, 0, 0, 0, 0};
  for (int k = 0; k < 400; ++k) {
    SCOPED_TRACE(testing::Message() << "k = " << k);
    RunState s = plain_layer();
    s.XLMIX = 1.3f;
    s.QPTOT = 3.0f + 0.737f * static_cast<float>(k);
    s.TPROD = 0.0f;
    s = hand_set(s);
    PhaseRun run;
    produce(s, run);

    const Wide flux = (Wide{s.QPROD} * Wide{5.614583f}) /
                      ((1.0L - s.SOR) * s.H * s.POR * Wide{6.283185f});
    const Wide area = Wide{s.XLMIX} * s.XLMIX;
    const float DTAU = static_cast<float>(flux * s.DT / area);
    const Wide alpha = Wide{s.RATEK} * s.XLMIX * s.XLMIX / Wide{static_cast<float>(flux)};
    ASSERT_EQ(s.FLUX, static_cast<float>(flux));
    ASSERT_EQ(s.DTAU, DTAU);
    ASSERT_EQ(s.TWOB, static_cast<float>(((Wide{s.BETA} + 1.0L) / DTAU) * 2.0L));
    ASSERT_EQ(s.ALPHA, static_cast<float>(alpha));
    ASSERT_EQ(s.ADT, static_cast<float>(alpha * DTAU));
    const float DVOL = static_cast<float>(Wide{s.QPROD} * s.DT);
    ASSERT_EQ(s.DVOL, DVOL);
    ASSERT_EQ(s.DV2, static_cast<float>(Wide{DVOL} / 2.0L * Wide{5.614583f}));

    const float FLUX = s.FLUX;
    faults_seen[0] += s.DTAU != static_cast<float>(Wide{FLUX} * s.DT / area);
    faults_seen[1] += s.TWOB != static_cast<float>(((Wide{s.BETA} + 1.0L) / (flux * s.DT / area)) * 2.0L);
    faults_seen[2] += s.ALPHA != static_cast<float>(Wide{s.RATEK} * s.XLMIX * s.XLMIX / flux);
    faults_seen[3] += s.ADT != static_cast<float>(Wide{s.ALPHA} * s.DTAU);
    faults_seen[4] += s.DV2 != static_cast<float>(Wide{s.QPROD} * s.DT / 2.0L * Wide{5.614583f});
  }
  for (const int seen : faults_seen) EXPECT_GT(seen, 0);
}

TEST(ProductionPrecision, VolumeStartsFromTheUnroundedTime) {
  RunState s = plain_layer();
  s.QITOT = s.QPTOT = 137.3f;
  s.DT = 0.013f;
  s.TINJ = 0.39f;
  s.TFLOW = 0.65f;
  s.TPROD = 1.3f;  // 100 steps
  s = soaked(s);
  PhaseRun run;
  produce(s, run);
  ASSERT_EQ(run.observer.steps.size(), 100u);
  int rounded_time_differs = 0;
  for (int N = 1; N <= 100; ++N) {
    const auto& step = run.observer.steps[N - 1];
    const Wide elapsed = Wide(N) * s.DT;
    ASSERT_EQ(step.TIME, static_cast<float>(elapsed));
    ASSERT_EQ(step.BBLS, static_cast<float>(elapsed * s.QPROD)) << "step " << N;
    if (step.BBLS != static_cast<float>(Wide{step.TIME} * s.QPROD)) ++rounded_time_differs;
  }
  EXPECT_GT(rounded_time_differs, 0) << "these values cannot tell the two apart";
}

}  // namespace
}  // namespace swctt
