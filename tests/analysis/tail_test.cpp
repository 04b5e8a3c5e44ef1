#include "analysis/tail.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "analysis/failure_message.h"
#include "report/report.h"
#include "report/report_output.h"
#include "state/run_state.h"
#include "support/report_text.h"

namespace swctt {
namespace {

using test::failure_message;
using test::occurrences;

constexpr const char* kR24 = "CA CAN NOT BE ANALYTICALLY CONTINUED";
constexpr const char* kR25 = "CB CAN NOT BE ANALYTICALLY CONTINUED";
constexpr const char* kR26 = "SOLUTION HAS NOT BEEN CONTINUED";
constexpr const char* kR27 = "QBAR A = ";
constexpr const char* kR28 = "THE ANALYTICALLY CONTINUED VALUE OF BETA IS";
constexpr const char* kR29 = "***  THIS VALUE ASSUMES THE TAIL IS EXPONENTIAL  ***";

// The last two steps of one tracer.
struct Pair {
  float before;  // amount in step NMAX - 1
  float last;    // amount in step NMAX
};

// The run state as the cumulative results leave it: ten steps of 10 bbl
// (QCUM 90 and 100 at the last two), the given last two amounts of A and B,
// and hand-set sums. XLAM, C0, C1, TAIL hold marks that show whether they
// are written.
RunState after_cumulative(Pair a, Pair b) {
  RunState s{};
  s.data_set_number = 2;
  s.NMAX = 10;
  for (std::int32_t K = 1; K <= 10; ++K) {
    s.QSTEP[K] = 10.0f;
    s.QCUM[K] = 10.0f * static_cast<float>(K);
  }
  s.CAQ[9] = a.before;
  s.CAQ[10] = a.last;
  s.CBQ[9] = b.before;
  s.CBQ[10] = b.last;
  s.SUMA = 3.0f;
  s.SUMQA = 280.0f;
  s.SUMB = 5.0f;
  s.SUMQB = 400.0f;
  s.BETA = 0.125f;  // the calculated beta
  s.XLAM = -99.0f;
  s.C0 = -7.0f;
  s.C1 = -7.0f;
  s.TAIL = -7.0f;
  return s;
}

// The fit of one tracer over the ten steps above, worked out in exact
// arithmetic by the precision rules (tests/reference/precision_reference.py,
// section "tail"): C0 and C1 stored; the logarithm of their quotient and the
// division unrounded; TAIL from the unrounded XLAM; the zeroth moment adds the
// unrounded TAIL, the first moment uses the stored XLAM and TAIL. The script
// takes the logarithm correctly rounded to 64 bits and checks that one unit
// either way gives the same reals.
struct Fit {
  float C0;
  float C1;
  float XLAM;
  float TAIL;
  float sum;
  float moment;
};

// A 2 and 1 with sums 3 and 280: C0 0.2, C1 0.1, XLAM 10 / ln 2.
constexpr Fit kA21 = {0x1.99999ap-3f, 0x1.99999ap-4f, 0x1.cda994p+3f,
                      0x1.715476p+0f, 0x1.1c551ep+2f, 0x1.bd154cp+8f};
// B 4 and 1 with sums 5 and 400: C0 0.4, C1 0.1, XLAM 10 / ln 4.
constexpr Fit kB41 = {0x1.99999ap-2f, 0x1.99999ap-4f, 0x1.cda994p+2f,
                      0x1.715476p-1f, 0x1.6e2a8ep+2f, 0x1.dd5692p+8f};
// A 1 and 2 with sums 3 and 280: C0 0.1, C1 0.2, XLAM 10 / ln 0.5 < 0.
constexpr Fit kA12 = {0x1.99999ap-4f,  0x1.99999ap-3f, -0x1.cda994p+3f,
                      -0x1.715476p+1f, 0x1.d5712ap-4f, 0x1.08b4fep+5f};

// The continued mean volumes, QBARA = SUMQA / SUMA and QBARB = SUMQB / SUMB
// stored, and BETA = QBARA / QBARB - 1 from them (same script).
struct MeanVolumes {
  float QBARA;
  float QBARB;
  float BETA;
};

// A continued (kA21), B not: QBARB = 400 / 5 = 80.
constexpr MeanVolumes kOnlyA = {0x1.90bb8cp+6f, 80.0f, 0x1.025826p-2f};
// Both continued (kA21, kB41).
constexpr MeanVolumes kBoth = {0x1.90bb8cp+6f, 0x1.4db96cp+6f, 0x1.9b3778p-3f};
// B continued (kB41), A not: QBARA = 280 / 3.
constexpr MeanVolumes kOnlyB = {0x1.755556p+6f, 0x1.4db96cp+6f, 0x1.e6254ap-4f};

struct Outcome {
  bool continued;
  std::string text;
};

Outcome run(RunState& s) {
  StringReportOutput out;
  Report report(out);
  const bool continued = continue_tail(s, report);
  return {continued, out.text()};
}

TEST(TailContinuation, HalvingConcentrationsGiveTheDecayVolumeOfLn2) {
  // A 2 and 1 over 10 bbl at QCUM 90 and 100: C0 = 0.2, C1 = 0.1, XLAM =
  // 10 / ln 2 ~ 14.4, TAIL ~ 1.44, the first moment grows by ~ (100 + 14.4)
  // x 1.44 ~ 165. B's last two amounts are 0: B keeps its sums and XLAM
  // stays A's.
  RunState s = after_cumulative({2, 1}, {0, 0});
  const Fit& a = kA21;
  const Outcome o = run(s);

  EXPECT_EQ(s.C0, 0.2f);
  EXPECT_EQ(s.C1, 0.1f);
  EXPECT_NEAR(s.XLAM, 10.0 / std::log(2.0), 1e-5);
  EXPECT_NEAR(s.TAIL, 1.0 / std::log(2.0), 1e-6);
  EXPECT_NEAR(s.SUMA - 3.0f, 1.4427, 1e-4);
  EXPECT_NEAR(s.SUMQA - 280.0f, (100 + 14.427) * 1.4427, 1e-2);  // ~ 165.08
  EXPECT_EQ(s.XLAM, a.XLAM);
  EXPECT_EQ(s.TAIL, a.TAIL);
  EXPECT_EQ(s.SUMA, a.sum);
  EXPECT_EQ(s.SUMQA, a.moment);
  EXPECT_EQ(s.SUMB, 5.0f);
  EXPECT_EQ(s.SUMQB, 400.0f);

  // QBARB = 400 / 5 = 80 without a tail; the continued BETA comes from the
  // stored mean volumes.
  EXPECT_EQ(s.QBARA, kOnlyA.QBARA);
  EXPECT_EQ(s.QBARB, 80.0f);
  EXPECT_EQ(s.BETA, kOnlyA.BETA);
  EXPECT_NEAR(s.BETA, (280 + 165.08) / 4.4427 / 80 - 1, 1e-4);

  EXPECT_TRUE(o.continued);
  EXPECT_EQ(occurrences(o.text, kR24), 0);
  EXPECT_EQ(occurrences(o.text, kR25), 1);
  EXPECT_EQ(occurrences(o.text, kR26), 0);
  EXPECT_LT(o.text.find(kR25), o.text.find(kR27));
  EXPECT_LT(o.text.find(kR27), o.text.find(kR28));
  EXPECT_LT(o.text.find(kR28), o.text.find(kR29));
}

TEST(TailContinuation, FollowsThePrecisionOfEachQuantity) {
  // A 7 and 2 with sums 9 and 90: a case found by search in which each
  // rounding rule changes a stored result, so each wrong variant is caught.
  // Exact values from tests/reference/precision_reference.py (section "tail").
  RunState s = after_cumulative({7, 2}, {0, 0});
  s.SUMA = 9.0f;
  s.SUMQA = 90.0f;
  run(s);
  EXPECT_EQ(s.C0, 0.7f);
  EXPECT_EQ(s.C1, 0.2f);
  EXPECT_EQ(s.XLAM, 0x1.fedeecp+2f);
  EXPECT_NEAR(s.XLAM, 10.0 / std::log(3.5), 1e-5);
  EXPECT_EQ(s.TAIL, 0x1.98b258p+0f);
  EXPECT_EQ(s.SUMA, 0x1.53164ap+3f);
  EXPECT_EQ(s.SUMQA, 0x1.066408p+8f);

  // The wrong variants, from the same script: TAIL from the stored XLAM;
  // SUMA adding the stored TAIL; the first moment with the unrounded XLAM and
  // TAIL (TAIL from the stored XLAM would give that first moment too).
  EXPECT_NE(s.TAIL, 0x1.98b256p+0f);
  EXPECT_NE(s.SUMA, 0x1.53164cp+3f);
  EXPECT_NE(s.SUMQA, 0x1.066406p+8f);
}

TEST(TailContinuation, RisingConcentrationsGiveANegativeTail) {
  // C0 = 0.1 < C1 = 0.2: XLAM = 10 / ln 0.5 < 0, and the sums decrease. B
  // (4 and 1) is continued after A, or not at all (0 and 0), in which case
  // XLAM and TAIL keep A's values.
  for (const Pair b : {Pair{4, 1}, Pair{0, 0}}) {
    SCOPED_TRACE(testing::Message() << "B " << b.before << ", " << b.last);
    RunState s = after_cumulative({1, 2}, b);
    const Outcome o = run(s);
    EXPECT_EQ(s.SUMA, kA12.sum);
    EXPECT_EQ(s.SUMQA, kA12.moment);
    EXPECT_LT(s.SUMA, 3.0f);
    EXPECT_LT(s.SUMQA, 280.0f);
    if (b.last == 0) {
      EXPECT_EQ(s.XLAM, kA12.XLAM);
      EXPECT_NEAR(s.XLAM, -10.0 / std::log(2.0), 1e-5);
      EXPECT_EQ(s.TAIL, kA12.TAIL);
      EXPECT_LT(s.TAIL, 0.0f);
    }
    EXPECT_TRUE(o.continued);
    EXPECT_EQ(occurrences(o.text, kR24), 0);
    EXPECT_EQ(occurrences(o.text, kR28), 1);
  }
}

TEST(TailContinuation, RecordsFollowWhichTracersAreContinued) {
  // A continued tracer is A 2 and 1 (kA21) or B 4 and 1 (kB41).
  struct Case {
    int line;
    Pair a;
    Pair b;
    bool r24;
    bool r25;
    const MeanVolumes* continued;  // R27 to R29 with these values, else R26
    char xlam_of;                  // 'A', 'B', or '0' for the 0 it starts from
  };
  const Case cases[] = {
      {__LINE__, {2, 1}, {4, 1}, false, false, &kBoth, 'B'},
      {__LINE__, {0, 0}, {4, 1}, true, false, &kOnlyB, 'B'},
      {__LINE__, {2, 1}, {0, 0}, false, true, &kOnlyA, 'A'},
      {__LINE__, {0, 0}, {0, 0}, true, true, nullptr, '0'},
      {__LINE__, {2, 1}, {0, 3}, false, true, &kOnlyA, 'A'},  // B's fit undefined
      {__LINE__, {3, 0}, {0, 0}, true, true, nullptr, '0'},   // A's fit undefined
      {__LINE__, {3, 0}, {4, 1}, true, false, &kOnlyB, 'B'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    RunState s = after_cumulative(c.a, c.b);
    const Outcome o = run(s);

    const bool continued = c.continued != nullptr;
    EXPECT_EQ(o.continued, continued);
    EXPECT_EQ(occurrences(o.text, kR24), c.r24 ? 1 : 0);
    EXPECT_EQ(occurrences(o.text, kR25), c.r25 ? 1 : 0);
    EXPECT_EQ(occurrences(o.text, kR26), continued ? 0 : 1);
    EXPECT_EQ(occurrences(o.text, kR27), continued ? 1 : 0);
    EXPECT_EQ(occurrences(o.text, kR28), continued ? 1 : 0);
    EXPECT_EQ(occurrences(o.text, kR29), continued ? 1 : 0);
    const float xlam = c.xlam_of == 'A' ? kA21.XLAM : c.xlam_of == 'B' ? kB41.XLAM : 0.0f;
    EXPECT_EQ(s.XLAM, xlam);
    // A tracer not continued keeps its sums.
    EXPECT_EQ(s.SUMA, c.r24 ? 3.0f : kA21.sum);
    EXPECT_EQ(s.SUMQA, c.r24 ? 280.0f : kA21.moment);
    EXPECT_EQ(s.SUMB, c.r25 ? 5.0f : kB41.sum);
    EXPECT_EQ(s.SUMQB, c.r25 ? 400.0f : kB41.moment);
    if (continued) {
      EXPECT_EQ(s.QBARA, c.continued->QBARA);
      EXPECT_EQ(s.QBARB, c.continued->QBARB);
      EXPECT_EQ(s.BETA, c.continued->BETA);
    } else {
      EXPECT_EQ(s.BETA, 0.125f);  // the calculated beta is the last word
    }
  }
}

TEST(TailContinuation, EqualCumulativeVolumesGiveAZeroDecayVolume) {
  // The last step's volume is lost in the rounding of QC: QCUM is 2^24 at
  // both steps, so both fits give XLAM = 0 and a zero tail; R26 follows
  // though both tracers were continued.
  RunState s = after_cumulative({2, 1}, {4, 1});
  s.QSTEP[9] = 1.0f;
  s.QSTEP[10] = 1.0f;
  s.QCUM[9] = 16777216.0f;
  s.QCUM[10] = 16777216.0f;
  const Outcome o = run(s);
  EXPECT_FALSE(o.continued);
  EXPECT_EQ(s.XLAM, 0.0f);
  EXPECT_EQ(s.TAIL, 0.0f);
  EXPECT_EQ(s.SUMA, 3.0f);
  EXPECT_EQ(s.SUMQB, 400.0f);
  EXPECT_EQ(s.BETA, 0.125f);
  EXPECT_EQ(occurrences(o.text, kR24), 0);
  EXPECT_EQ(occurrences(o.text, kR25), 0);
  EXPECT_EQ(occurrences(o.text, kR26), 1);
  EXPECT_EQ(occurrences(o.text, kR27), 0);
}

TEST(TailContinuation, FitWithoutADefinedResultIsNotContinued) {
  struct Case {
    int line;
    std::int32_t NMAX;
    Pair amounts;  // of the tracer under test, steps NMAX - 1 and NMAX
    float qstep_before;
    float qstep_last;
    float qcum_before;
    float qcum_last;
  };
  const float tiny = std::numeric_limits<float>::denorm_min();
  const Case cases[] = {
      {__LINE__, 10, {2, 0}, 10, 10, 90, 100},     // C1 = 0: zero divisor
      {__LINE__, 10, {0, 1}, 10, 10, 90, 100},     // C0 = 0: ln 0
      {__LINE__, 10, {1, 1}, 10, 10, 90, 100},     // C0 = C1: ln 1 = 0
      {__LINE__, 10, {2, 1}, 20, 10, 90, 100},     // C0 = C1 = 0.1 from other volumes
      {__LINE__, 10, {2, 1}, 10, 0, 90, 100},      // no volume in the last step
      {__LINE__, 10, {2, 0}, 10, 0, 90, 100},      // C1 = 0 / 0
      {__LINE__, 10, {2, 1}, 0, 10, 90, 100},      // no volume in the step before
      {__LINE__, 10, {-2, 1}, 10, 10, 90, 100},    // ln of a negative quotient
      {__LINE__, 10, {2, tiny}, 10, 10, 90, 100},  // C1 rounds to 0
      // C0 / C1 one unit above 1 over 3E38 bbl: XLAM ~ 2.5E45 is no real.
      {__LINE__, 10, {1.0f + 0x1p-23f, 1}, 1, 1, 0, 3.0e38f},
      // A single step: no step to fit through. The spare step 0 is set here
      // only to show that the fit does not reach it.
      {__LINE__, 1, {2, 1}, 10, 10, 0, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto set_tables = [&c](RunState& s, StepTable& table) {
      s.NMAX = c.NMAX;
      table[c.NMAX - 1] = c.amounts.before;
      table[c.NMAX] = c.amounts.last;
      s.QSTEP[c.NMAX - 1] = c.qstep_before;
      s.QSTEP[c.NMAX] = c.qstep_last;
      s.QCUM[c.NMAX - 1] = c.qcum_before;
      s.QCUM[c.NMAX] = c.qcum_last;
    };

    // Tracer A with B's last amounts 0: neither is continued, XLAM keeps its
    // 0 and R26 follows; A's sums and the fit quantities stay untouched.
    RunState s = after_cumulative({0, 0}, {0, 0});
    set_tables(s, s.CAQ);
    const Outcome o = run(s);
    EXPECT_FALSE(o.continued);
    EXPECT_EQ(occurrences(o.text, kR24), 1);
    EXPECT_EQ(occurrences(o.text, kR25), 1);
    EXPECT_EQ(occurrences(o.text, kR26), 1);
    EXPECT_EQ(s.XLAM, 0.0f);
    EXPECT_EQ(s.SUMA, 3.0f);
    EXPECT_EQ(s.SUMQA, 280.0f);
    EXPECT_EQ(s.C0, -7.0f);
    EXPECT_EQ(s.C1, -7.0f);
    EXPECT_EQ(s.TAIL, -7.0f);
    EXPECT_EQ(s.BETA, 0.125f);

    // Tracer B after a continued A, where the volumes allow A's fit: XLAM
    // keeps A's value and R27 to R29 follow with B's sums as they were.
    if (c.NMAX == 10 && c.qstep_before == 10 && c.qstep_last == 10 && c.qcum_before == 90) {
      RunState t = after_cumulative({2, 1}, {0, 0});
      set_tables(t, t.CBQ);
      const Outcome p = run(t);
      EXPECT_TRUE(p.continued);
      EXPECT_EQ(occurrences(p.text, kR24), 0);
      EXPECT_EQ(occurrences(p.text, kR25), 1);
      EXPECT_EQ(occurrences(p.text, kR28), 1);
      EXPECT_EQ(t.XLAM, kA21.XLAM);
      EXPECT_EQ(t.C0, kA21.C0);
      EXPECT_EQ(t.SUMB, 5.0f);
      EXPECT_EQ(t.SUMQB, 400.0f);
    }
  }
}

TEST(TailContinuation, StopsWhenTheContinuedMeanVolumesHaveAZeroDivisor) {
  struct Case {
    int line;
    float SUMA;
    float SUMB;
    float SUMQB;
    const char* message;
  };
  // A continued (2 and 1), B not (its last amounts 0), with hand-set sums of
  // B that leave a zero divisor.
  const Case cases[] = {
      {__LINE__, 3, 0, 400,
       "data set 2: the amount of tracer B, tail included, is zero, so the continued BETA cannot "
       "be calculated"},
      {__LINE__, 3, 5, 0,
       "data set 2: the mean produced volume of tracer B, tail included, is zero, so the "
       "continued BETA cannot be calculated"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    RunState s = after_cumulative({2, 1}, {0, 0});
    s.SUMA = c.SUMA;
    s.SUMB = c.SUMB;
    s.SUMQB = c.SUMQB;
    StringReportOutput out;
    Report report(out);
    EXPECT_EQ(failure_message([&] { continue_tail(s, report); }), c.message);
    EXPECT_EQ(occurrences(out.text(), kR25), 1);  // written before the stop
    EXPECT_EQ(occurrences(out.text(), kR27), 0);
  }

  // A not continued and no A at all.
  RunState s = after_cumulative({0, 0}, {4, 1});
  s.SUMA = 0.0f;
  StringReportOutput out;
  Report report(out);
  EXPECT_EQ(failure_message([&] { continue_tail(s, report); }),
            "data set 2: the amount of tracer A, tail included, is zero, so the continued BETA "
            "cannot be calculated");
  EXPECT_EQ(occurrences(out.text(), kR24), 1);
}

}  // namespace
}  // namespace swctt
