#include "cells/tables.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "cells/layer_fixture.h"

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
  float ADT;  // ALPHA x DTAU as a real, worked out exactly
};

// Rows: the plain layer's scales, a long step (RI x DTAU > 2 makes TB
// negative), a fast reaction (RI + ALPHA > TWOB makes QA negative). ADT from
// tests/reference/precision_reference.py; the third is 90 x 0.05f = 4.5 + 6.7e-8,
// whose nearest real is 4.5.
const Scales kScales[] = {
    {__LINE__, 0.447f, 0.0224f, 7.83f, 0x1.481974p-7f},
    {__LINE__, 30.0f, 0.01f, 0.1167f, 0x1.333332p-2f},
    {__LINE__, 0.05f, 90.0f, 40.0f, 4.5f},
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
  EXPECT_EQ(s.RI[1], 2.0f);              // 1 / (1 - 0.5)
  EXPECT_EQ(s.RI[2], 0x1.555556p-1f);    // 1 / (2 - 0.5) = 2/3, rounded up
  EXPECT_EQ(s.RI[250], 0x1.06ab5ap-8f);  // 1 / 249.5 = 2/499 (reference script)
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
      EXPECT_EQ(s.ADT, reacting ? row.ADT : 0.0f);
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
  const CellArray PA = s.PA;
  const float RWL = s.RWL;

  // Radius factors set by hand, for which every step of the rule is exact
  // but the last: TMP3 = RI x 0.25 and TMP2 = TMP3 + 2 are 4, 3, 2.5, 2.25
  // and 2.125, so SB = 0.5 / TMP2 is the real nearest 1/8, 1/6, 1/5, 2/9, 4/17.
  const float factors[] = {8.0f, 4.0f, 2.0f, 1.0f, 0.5f};
  const float SB[] = {0.125f, 0x1.555556p-3f, 0x1.99999ap-3f, 0x1.c71c72p-3f, 0x1.e1e1e2p-3f};
  for (int I = 1; I <= kCells; ++I) s.RI[I] = factors[I % 5];
  const CellArray RI = s.RI;

  s.RW = 7.0f;  // the rebuild must not look at the geometry again
  s.DTAU = 0.25f;
  s.TWOB = 14.0f;
  s.ALPHA = 0.0f;
  s.ADT = 0.5f;  // not ALPHA x DTAU = 0: SB must come from this ADT
  rebuild_tables(s);

  EXPECT_EQ(s.RI, RI);
  EXPECT_EQ(s.RWL, RWL);
  EXPECT_EQ(s.ADT, 0.5f);
  EXPECT_NE(s.PA[2], PA[2]);
  for (int I = 1; I <= kCells; ++I) {
    ASSERT_EQ(s.SB[I], SB[I % 5]) << "cell " << I;
  }
}

// Weights of single cells worked out in exact arithmetic by the cell rule
// and its roundings (tests/reference/precision_reference.py, section
// "tables"): the common denominator TWOB + TMP1 from the unrounded sum, which
// in the build starts from the unrounded quotient 1 / ((I + RWL) - 0.5) and in
// the rebuild from the stored RI; numerators from the stored RI and TMP1;
// TMP3 and TMP2 stored before they are used. Each cell is one in which a
// wrong chain changes a weight; the comments name the chain and what it gives.
struct CellWeights {
  int scales;  // index into kScales
  std::int32_t I;
  float RI, PA, QA, RB, SB, TB;
};

const CellWeights kBuilt[] = {
    // PA from the unrounded quotient: PA 0x1.0ea4a6p-4. RB from the unrounded
    // TMP3, or over the unrounded TMP2: RB 0x1.c46982p-4.
    {0, 2, 0x1.1c71c6p-1f, 0x1.0ea4a4p-4f, 0x1.b99c74p-1f, 0x1.c46984p-4f, 0x1.23dc32p-8f,
     0x1.8ee5ap-1f},
    // The stored RI in the sum: QA 0x1.f565a2p-1. Over the unrounded TMP2:
    // SB 0x1.43cab6p-8, TB 0x1.f28e56p-1.
    {0, 17, 0x1.e79e7ap-5f, 0x1.ed0c1ap-8f, 0x1.f565a4p-1f, 0x1.ae3548p-7f, 0x1.43cab8p-8f,
     0x1.f28e58p-1f},
    // The denominator from the stored TMP1: PA 0x1.6cff22p-11. RB from the
    // unrounded TMP3: 0x1.401e4ep-10. Over the unrounded TMP2: SB 0x1.47b2e2p-8.
    {0, 183, 0x1.668314p-8f, 0x1.6cff24p-11f, 0x1.fc5e38p-1f, 0x1.401e4cp-10f, 0x1.47b2e4p-8f,
     0x1.febfe2p-1f},
    // The stored RI in the sum, the denominator from the stored TMP1, or the
    // QA numerator from the unrounded TMP1: QA -0x1.a93298p-1.
    {1, 1, 0x1.4p+0f, 0x1.d0e13ap-1f, -0x1.a9329ap-1f, 0x1.e61372p-1f, 0x1.f1bde2p-8f,
     -0x1.cc26e2p-1f},
    // The stored RI in the sum: QA -0x1.c1ef72p-3; the QA numerator from the
    // unrounded TMP1: QA -0x1.c1ef6ep-3. PA from the unrounded quotient:
    // 0x1.271feap-1. TB from the unrounded TMP3: -0x1.c4ec5p-2.
    {1, 6, 0x1.611a7cp-3f, 0x1.271fecp-1f, -0x1.c1ef6cp-3f, 0x1.713b14p-1f, 0x1.56a568p-5f,
     -0x1.c4ec4ep-2f},
    // Every wrong chain shows here. The stored RI in the sum or the
    // denominator from the stored TMP1: QA 0x1.4db912p-6; the QA numerator
    // from the unrounded TMP1: 0x1.4db91cp-6. PA from the unrounded quotient:
    // 0x1.c8cde8p-2. TMP2 from the unrounded TMP3, or TB, RB and SB over the
    // unrounded TMP2: RB 0x1.35ad6cp-1, SB 0x1.e592fcp-5, TB -0x1.ad6b6p-3. TB
    // from the unrounded TMP3: -0x1.ad6b5cp-3.
    {1, 10, 0x1.a1f58ep-4f, 0x1.c8cdeap-2f, 0x1.4db914p-6f, 0x1.35ad6ap-1f, 0x1.e592fap-5f,
     -0x1.ad6b5ep-3f},
    // PA from the unrounded quotient: 0x1.38138p-7.
    {2, 1, 0x1.4p+0f, 0x1.381382p-7f, -0x1.8fd8fep-2f, 0x1.f07c2p-6f, 0x1.1745d2p+1f,
     0x1.e0f83ep-1f},
    // The denominator from the stored TMP1, or the QA numerator from the
    // unrounded TMP1: QA -0x1.8b9296p-2. Over the unrounded TMP2: RB
    // 0x1.21fb78p-7, TB 0x1.f6f024p-1.
    {2, 3, 0x1.6db6dcp-2f, 0x1.6719f4p-9f, -0x1.8b9294p-2f, 0x1.21fb7ap-7f, 0x1.1d738ap+1f,
     0x1.f6f026p-1f},
    // PA from the unrounded quotient: 0x1.24151cp-11. RB from the unrounded
    // TMP3: 0x1.da0a2ep-10. Over the unrounded TMP2: RB 0x1.da0a2ep-10, SB
    // 0x1.1f7aaep+1, TB 0x1.fe25f6p-1.
    {2, 14, 0x1.28cfc4p-4f, 0x1.24151ap-11f, -0x1.8a327cp-2f, 0x1.da0a2cp-10f, 0x1.1f7aacp+1f,
     0x1.fe25f4p-1f},
};

// The rebuild of the same tables with TWOB x 1.5.
const CellWeights kRebuilt[] = {
    // RB from the unrounded TMP3, or over the unrounded TMP2: 0x1.c46982p-4.
    {0, 2, 0x1.1c71c6p-1f, 0x1.7151dcp-5f, 0x1.cff942p-1f, 0x1.c46984p-4f, 0x1.23dc32p-8f,
     0x1.8ee5ap-1f},
    // The unrounded quotient in the sum, as in the build, or the denominator
    // from the stored TMP1: QA 0x1.ec4556p-1. RB from the unrounded TMP3:
    // 0x1.6c7828p-5.
    {0, 5, 0x1.aaaaaap-3f, 0x1.1d0554p-6f, 0x1.ec4558p-1f, 0x1.6c782ap-5f, 0x1.398082p-8f,
     0x1.d270fap-1f},
    // The unrounded quotient in the sum: PA 0x1.bdfa3ep-1, QA -0x1.831734p-1;
    // the denominator from the stored TMP1: PA 0x1.bdfa3ep-1.
    {1, 1, 0x1.4p+0f, 0x1.bdfa3cp-1f, -0x1.831732p-1f, 0x1.e61372p-1f, 0x1.f1bde2p-8f,
     -0x1.cc26e2p-1f},
    // The unrounded quotient in the sum: PA 0x1.8011fp-1, QA -0x1.0df77ap-1;
    // the QA numerator from the unrounded TMP1: QA -0x1.0df77ap-1.
    {1, 2, 0x1.1c71c6p-1f, 0x1.8011f2p-1f, -0x1.0df778p-1f, 0x1.c92492p-1f, 0x1.075074p-6f,
     -0x1.924924p-1f},
    // TMP2 from the unrounded TMP3, or over the unrounded TMP2: RB
    // 0x1.35ad6cp-1, SB 0x1.e592fcp-5, TB -0x1.ad6b6p-3. TB from the unrounded
    // TMP3: -0x1.ad6b5cp-3.
    {1, 10, 0x1.a1f58ep-4f, 0x1.6bf5f6p-2f, 0x1.c17bfap-3f, 0x1.35ad6ap-1f, 0x1.e592fap-5f,
     -0x1.ad6b5ep-3f},
    // The denominator from the stored TMP1: QA -0x1.9b7b28p-3; the QA
    // numerator from the unrounded TMP1: -0x1.9b7b26p-3. Over the unrounded
    // TMP2: TB 0x1.fb9aecp-1.
    {2, 6, 0x1.611a7cp-3f, 0x1.2cf81p-10f, -0x1.9b7b2ap-3f, 0x1.194538p-8f, 0x1.1ec392p+1f,
     0x1.fb9aeap-1f},
    // RB from the unrounded TMP3: 0x1.da0a2ep-10. Over the unrounded TMP2: RB
    // 0x1.da0a2ep-10, SB 0x1.1f7aaep+1, TB 0x1.fe25f6p-1.
    {2, 14, 0x1.28cfc4p-4f, 0x1.fa5058p-12f, -0x1.9a642p-3f, 0x1.da0a2cp-10f, 0x1.1f7aacp+1f,
     0x1.fe25f4p-1f},
};

void expect_weights(const RunState& s, const CellWeights& w) {
  SCOPED_TRACE(testing::Message() << "cell " << w.I);
  EXPECT_EQ(s.RI[w.I], w.RI);
  EXPECT_EQ(s.PA[w.I], w.PA);
  EXPECT_EQ(s.QA[w.I], w.QA);
  EXPECT_EQ(s.RB[w.I], w.RB);
  EXPECT_EQ(s.SB[w.I], w.SB);
  EXPECT_EQ(s.TB[w.I], w.TB);
}

TEST(TablePrecision, BuildAndRebuildFollowTheRoundingChain) {
  for (int row = 0; row < static_cast<int>(std::size(kScales)); ++row) {
    SCOPED_TRACE(kScales[row].line);
    RunState s = with_scales(kScales[row]);
    build_tables(s);
    for (const CellWeights& w : kBuilt) {
      if (w.scales == row) expect_weights(s, w);
    }
    s.TWOB = kScales[row].TWOB * 1.5f;
    rebuild_tables(s);
    for (const CellWeights& w : kRebuilt) {
      if (w.scales == row) expect_weights(s, w);
    }
  }
}

}  // namespace
}  // namespace swctt
