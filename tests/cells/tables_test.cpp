#include "cells/tables.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "cells/layer_fixture.h"
#include "state/precision.h"

namespace swctt {
namespace {

using cells_testing::plain_layer;
using cells_testing::start;

// A table entry built from stored reals carries at most a few roundings of
// 2^-24 each; 4 x FLT_EPSILON (8 x 2^-24) covers them.
constexpr double kTableTolerance = 4.0 * FLT_EPSILON;

struct Scales {
  int line;
  float DTAU, ALPHA, TWOB;
};

// Rows: the plain layer's scales, a long step (RI x DTAU > 2 makes TB
// negative), a fast reaction (RI + ALPHA > TWOB makes QA negative).
const Scales kScales[] = {
    {__LINE__, 0.447f, 0.0224f, 7.83f},
    {__LINE__, 30.0f, 0.01f, 0.1167f},
    {__LINE__, 0.05f, 90.0f, 40.0f},
};

RunState with_scales(const Scales& row) {
  RunState s = plain_layer();
  s.DTAU = row.DTAU;
  s.ALPHA = row.ALPHA;
  s.TWOB = row.TWOB;
  return s;
}

TEST(TableBuild, RadiusFactorsOfAWellOfNoRadius) {
  RunState s = plain_layer();
  start(s);
  s.RW = 0.0f;
  build_tables(s);
  EXPECT_EQ(s.RWL, 0.0f);
  EXPECT_EQ(s.RI[1], 2.0f);                          // 1 / (1 - 0.5)
  EXPECT_EQ(s.RI[2], static_cast<float>(1.0 / 1.5));  // 1 / (2 - 0.5)
  EXPECT_EQ(s.RI[250], static_cast<float>(1.0 / 249.5));
}

TEST(TableBuild, UniformBStaysUniform) {
  for (const Scales& row : kScales) {
    SCOPED_TRACE(row.line);
    RunState s = with_scales(row);
    build_tables(s);
    for (int I = 1; I <= kCells; ++I) {
      const double sum = 2.0 * s.RB[I] + s.TB[I];
      ASSERT_NEAR(sum, 1.0, kTableTolerance * (1.0 + std::fabs(s.TB[I]))) << "cell " << I;
    }
  }
}

TEST(TableBuild, ReactionTakesItsShareOfA) {
  for (const Scales& given : kScales) {
    for (const bool reacting : {false, true}) {
      SCOPED_TRACE(testing::Message() << "line " << given.line << (reacting ? "" : ", ALPHA = 0"));
      Scales row = given;
      if (!reacting) row.ALPHA = 0.0f;
      RunState s = with_scales(row);
      build_tables(s);
      // ADT = ALPHA x DTAU, rounded once; without a reaction no B is made.
      EXPECT_EQ(s.ADT, static_cast<float>(static_cast<double>(row.ALPHA) * row.DTAU));
      for (int I = 1; I <= kCells; ++I) {
        if (!reacting) {
          ASSERT_EQ(s.SB[I], 0.0f) << "cell " << I;
        }
        // 2 PA + QA = 1 - 2 ALPHA / (TWOB + RI + ALPHA) by the cell rule: 1
        // without a reaction, so that a uniform A stays uniform.
        const double expected = 1.0 - 2.0 * s.ALPHA / (double{s.TWOB} + s.RI[I] + s.ALPHA);
        const double sum = 2.0 * s.PA[I] + s.QA[I];
        ASSERT_NEAR(sum, expected, kTableTolerance * (1.0 + std::fabs(s.QA[I]))) << "cell " << I;
      }
    }
  }
}

TEST(TableBuild, StepLengthIsNotLimited) {
  RunState s = with_scales(kScales[1]);  // RI(1) x DTAU = 60 / 1.6 > 2
  build_tables(s);
  EXPECT_LT(s.TB[1], 0.0f);
  RunState r = with_scales(kScales[2]);  // RI(1) + ALPHA > TWOB
  build_tables(r);
  EXPECT_LT(r.QA[1], 0.0f);
}

TEST(TableRebuild, KeepsRadiusFactorsAndUsesTheGivenADT) {
  RunState s = plain_layer();
  start(s);
  build_tables(s);
  const CellArray RI = s.RI;
  const CellArray PA = s.PA;
  const float RWL = s.RWL;

  s.RW = 7.0f;  // the rebuild must not look at the geometry again
  s.DTAU = 0.25f;
  s.TWOB = 14.0f;
  s.ALPHA = 0.0f;
  s.ADT = 0.5f;  // not ALPHA x DTAU: SB must come from this ADT
  rebuild_tables(s);

  EXPECT_EQ(s.RI, RI);
  EXPECT_EQ(s.RWL, RWL);
  EXPECT_EQ(s.ADT, 0.5f);
  EXPECT_NE(s.PA[2], PA[2]);
  for (int I = 1; I <= kCells; ++I) {
    const float TMP3 = static_cast<float>(static_cast<Wide>(RI[I]) * 0.25L);
    const float TMP2 = static_cast<float>(static_cast<Wide>(TMP3) + 2.0L);
    ASSERT_EQ(s.SB[I], static_cast<float>(0.5L / TMP2)) << "cell " << I;
  }
}

// An independent evaluation of the cell rule with its precision chain: the
// common denominator TWOB + TMP1 from the unrounded sum, which in the build
// starts from the unrounded quotient; numerators from stored reals. With
// `rounded_denominator` the denominator is formed from the stored TMP1
// instead (the fault the comparison must be able to see).
struct Weights {
  float PA, QA, RB, SB, TB;
};

Weights reference_rule(const RunState& s, float RI, Wide ri_in_sum, bool rounded_denominator) {
  const Wide tmp1_exact = ri_in_sum + s.ALPHA;
  const float TMP1 = static_cast<float>(tmp1_exact);
  const Wide denominator = Wide{s.TWOB} + (rounded_denominator ? Wide{TMP1} : tmp1_exact);
  const float TMP3 = static_cast<float>(Wide{RI} * s.DTAU);
  const float TMP2 = static_cast<float>(Wide{TMP3} + 2.0L);
  return {static_cast<float>(Wide{RI} / denominator),
          static_cast<float>((Wide{s.TWOB} - TMP1) / denominator),
          static_cast<float>(Wide{TMP3} / TMP2), static_cast<float>(Wide{s.ADT} / TMP2),
          static_cast<float>((2.0L - TMP3) / TMP2)};
}

bool same(const Weights& w, const RunState& s, int I) {
  return w.PA == s.PA[I] && w.QA == s.QA[I] && w.RB == s.RB[I] && w.SB == s.SB[I] &&
         w.TB == s.TB[I];
}

TEST(TablePrecision, BuildAndRebuildFollowTheRoundingChain) {
  for (const Scales& row : kScales) {
    SCOPED_TRACE(row.line);
    RunState s = with_scales(row);
    build_tables(s);
    int build_faults_seen = 0;
    for (int I = 1; I <= kCells; ++I) {
      const Wide quotient = 1.0L / ((Wide(I) + s.RWL) - 0.5L);
      ASSERT_EQ(s.RI[I], static_cast<float>(quotient));
      ASSERT_TRUE(same(reference_rule(s, s.RI[I], quotient, false), s, I)) << "cell " << I;
      // The stored RI in the sum, or a denominator from the stored TMP1,
      // would differ in some cell.
      if (!same(reference_rule(s, s.RI[I], Wide{s.RI[I]}, false), s, I) ||
          !same(reference_rule(s, s.RI[I], quotient, true), s, I)) {
        ++build_faults_seen;
      }
    }
    EXPECT_GT(build_faults_seen, 0) << "these scales cannot tell the rounding chains apart";

    s.TWOB = row.TWOB * 1.5f;
    rebuild_tables(s);
    for (int I = 1; I <= kCells; ++I) {
      ASSERT_TRUE(same(reference_rule(s, s.RI[I], Wide{s.RI[I]}, false), s, I)) << "cell " << I;
    }
  }
}

}  // namespace
}  // namespace swctt
