#include "analysis/cumulative.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/failure_message.h"
#include "report/report.h"
#include "report/report_output.h"
#include "state/run_state.h"
#include "support/report_text.h"

namespace swctt {
namespace {

using test::cumulative_lines;
using test::ExpectedLine;
using test::failure_message;
using test::occurrences;

// One production step of the summed step tables.
struct Step {
  float QSTEP;
  float CAQ;
  float CBQ;
};

// The run state after the last layer's accumulation: steps 1..n as given,
// NMAX = n.
RunState after_last_layer(const std::vector<Step>& steps, std::int32_t NPRINT) {
  RunState s{};
  s.data_set_number = 3;
  s.NPRINT = NPRINT;
  std::int32_t K = 0;
  for (const Step& step : steps) {
    ++K;
    s.QSTEP[K] = step.QSTEP;
    s.CAQ[K] = step.CAQ;
    s.CBQ[K] = step.CBQ;
  }
  s.NMAX = K;
  return s;
}

// Runs the cumulative results into a fresh report and returns its text.
std::string run(RunState& s) {
  StringReportOutput out;
  Report report(out);
  run_cumulative(s, report);
  return out.text();
}

// Record markers in the report text (the labels of R18, R21, R22, R23).
constexpr const char* kR18 = "CUMULATIVE RESULTS";
constexpr const char* kR21 = "CA*DELQ =";
constexpr const char* kR22 = "CB*DELQ =";
constexpr const char* kR23 = "CALCULATED BETA =";

TEST(CumulativeResults, TwoStepExampleGivesTheMomentsAndTheWholeReportText) {
  // Two steps of 10 bbl with amounts of A 1 and 3: QCUM 10 and 20, SUMA 4,
  // SUMQA 1 x 10 + 3 x 20 = 70, mean produced volume of A 70 / 4 = 17.5.
  // B 3 and 2: SUMB 5, SUMQB 30 + 40 = 70, mean volume 14; RATIO 17.5 / 14
  // = 1.25 and BETA 0.25, all exact in reals.
  RunState s = after_last_layer({{10, 1, 3}, {10, 3, 2}}, 0);
  // Left by an earlier data set: cleared here.
  s.QC = s.SUMA = s.SUMB = s.SUMQA = s.SUMQB = 99.0f;
  const std::string text = run(s);

  EXPECT_EQ(s.QCUM[1], 10.0f);
  EXPECT_EQ(s.QCUM[2], 20.0f);
  EXPECT_EQ(s.QC, 20.0f);
  EXPECT_EQ(s.SUMA, 4.0f);
  EXPECT_EQ(s.SUMQA, 70.0f);
  EXPECT_EQ(s.SUMQA / s.SUMA, 17.5f);
  EXPECT_EQ(s.SUMB, 5.0f);
  EXPECT_EQ(s.SUMQB, 70.0f);
  EXPECT_EQ(s.RATIO, 1.25f);
  EXPECT_EQ(s.BETA, 0.25f);
  EXPECT_EQ(s.ICNT, 2);

  // Expected lines from the record layouts; G13.6 of 4 is "  4.00000    ",
  // of 70 "  70.0000    ", of 0.25 "  .250000    ", of 20 "  20.0000    ".
  const std::string E = "\r\n";
  const std::string r18 = ExpectedLine().at(30, "CUMULATIVE RESULTS").str();
  const std::string r19 = ExpectedLine()
                              .at(5, "BBLS.")
                              .at(15, "CA(AVE)")
                              .at(30, "CB(AVE)")
                              .at(45, "CA*DELQ")
                              .at(60, "CA*Q*DELQ")
                              .at(75, "CB*DELQ")
                              .at(90, "CB*Q*DELQ")
                              .str();
  const std::string r21 = ExpectedLine()
                              .at(20, "CA*DELQ =")
                              .at(29, "  4.00000    ")
                              .at(50, "CA*Q*DELQ =")
                              .at(61, "  70.0000    ")
                              .str();
  const std::string r22 = ExpectedLine()
                              .at(20, "CB*DELQ =")
                              .at(29, "  5.00000    ")
                              .at(50, "CB*Q*DELQ =")
                              .at(61, "  70.0000    ")
                              .str();
  const std::string r23 = ExpectedLine()
                              .at(30, "CALCULATED BETA =  ")
                              .at(49, "  .250000    ")
                              .at(65, "AT  ")
                              .at(69, "  20.0000    ")
                              .at(85, "  BARRELS")
                              .str();
  ASSERT_EQ(r23.size(), 93u);
  EXPECT_EQ(r23,
            "                             CALCULATED BETA =    .250000       AT    20.0000"
            "         BARRELS");
  EXPECT_EQ(text, E + r18 + E + E + E +          // R18
                      r19 + E + E +              // R19
                      E + E + r21 + E + E + E +  // R21
                      r22 + E + E + E +          // R22
                      E + E + r23 + E + E + E);  // R23
}

TEST(CumulativeResults, RatioIsOneChainAndBetaComesFromTheStoredRatio) {
  // A 1 and 1, B 1 and 2 over two steps of 10 bbl: mean volumes 30 / 2 = 15
  // and 50 / 3, RATIO 0.9 exactly, stored as the real nearest 0.9. Rounding
  // 50 / 3 first would give 0.900000036 instead. BETA is the stored RATIO
  // minus 1 (exact: -0.100000024), not the real nearest -0.1.
  RunState s = after_last_layer({{10, 1, 1}, {10, 1, 2}}, 0);
  const std::string text = run(s);
  EXPECT_EQ(s.RATIO, 0.9f);
  EXPECT_EQ(s.BETA, 0.9f - 1.0f);
  ASSERT_NE(0.9f - 1.0f, -0.1f);
  // G13.6 of -0.100000024: decimal exponent 0, fixed form with 6 decimals.
  EXPECT_NE(text.find(ExpectedLine()
                          .at(30, "CALCULATED BETA =  ")
                          .at(49, " -.100000    ")
                          .at(65, "AT  ")
                          .at(69, "  20.0000    ")
                          .at(85, "  BARRELS")
                          .str() +
                      "\r\n"),
            std::string::npos);
}

TEST(CumulativeResults, EachAdditionIsRoundedAndTheMomentUsesTheStoredVolume) {
  // 2^24 + 1 is a tie that rounds to the even 2^24: every addition of 1 to
  // 2^24 is lost when it is stored, so QC stays 2^24 and SUMB too. The first
  // moment of A then weights step 3 by the stored 2^24 (an unrounded running
  // volume would give 2^24 + 2).
  const float big = 16777216.0f;
  RunState s = after_last_layer({{big, 0, big}, {1, 0, 1}, {1, 1, 1}}, 0);
  run(s);
  EXPECT_EQ(s.QCUM[1], big);
  EXPECT_EQ(s.QCUM[2], big);
  EXPECT_EQ(s.QCUM[3], big);
  EXPECT_EQ(s.SUMA, 1.0f);
  EXPECT_EQ(s.SUMQA, big);
  EXPECT_EQ(s.SUMB, big);
  // 2^48, then 2^48 + 2^24 twice, each a tie that rounds back to 2^48.
  EXPECT_EQ(s.SUMQB, big * big);
  EXPECT_EQ(s.RATIO, 1.0f);  // (2^24 / 1) / (2^48 / 2^24)
  EXPECT_EQ(s.BETA, 0.0f);
}

TEST(CumulativeResults, MomentAddsTheUnroundedProduct) {
  // Step 1: (2^24 + 2) x (1 - 2^-24) = 2^24 + 1 - 2^-23 rounds to 2^24.
  // Step 2 adds (1 + 2^-23) x (1 - 2^-24) = 1 + 2^-24 - 2^-47: the unrounded
  // sum lies above the tie 2^24 + 1 and rounds to 2^24 + 2; a product
  // rounded first to 1 would leave the tie and give 2^24.
  const float below_one = 1.0f - 0x1p-24f;
  const float above_one = 1.0f + 0x1p-23f;
  RunState s = after_last_layer({{below_one, 16777218.0f, 1}, {0, above_one, 0}}, 0);
  run(s);
  EXPECT_EQ(s.QCUM[2], below_one);
  EXPECT_EQ(s.SUMQA, 16777218.0f);
}

TEST(CumulativeResults, MeanConcentrationsAreOneChainPerStep) {
  // 1 / 7 / 5.615 rounded once; rounding 1 / 7 first gives another real,
  // 0x1.a0d7bap-6 (and 0x1.a0d7bap-5 for 2 / 7). Exact values from
  // tests/reference/precision_reference.py (section "cumulative").
  RunState s = after_last_layer({{7, 1, 2}}, 1);
  const std::string text = run(s);
  EXPECT_EQ(s.CAAVE, 0x1.a0d7b8p-6f);
  EXPECT_EQ(s.CBAVE, 0x1.a0d7b8p-5f);
  EXPECT_NE(s.CAAVE, 0x1.a0d7bap-6f);
  EXPECT_NEAR(s.CAAVE, 0.025442, 1e-6);  // 1 / (7 x 5.615) = 1 / 39.305
  EXPECT_EQ(cumulative_lines(text).size(), 1u);
}

TEST(CumulativeResults, ProgressLinesEveryNprintSteps) {
  struct Case {
    int line;
    std::int32_t NPRINT;
    std::int32_t NMAX;
    std::vector<std::string> qcum_fields;  // columns 5-16 of each R20 line
    float CAAVE;                           // K / 10 / 5.615 of the last print step K, 0 for none
  };
  // Every step produces 10 bbl, so QCUM(K) = 10 K; G13.6 of 50 is
  // "  50.0000    " and its last column is taken by the next field. The mean
  // concentrations from tests/reference/precision_reference.py (section
  // "cumulative").
  const Case cases[] = {
      {__LINE__, 5, 12, {"  50.0000   ", "  100.000   "}, 0x1.6cbcc2p-3f},  // not at 12
      {__LINE__, 1, 3, {"  10.0000   ", "  20.0000   ", "  30.0000   "}, 0x1.b5af4ep-5f},
      {__LINE__, 12, 12, {"  120.000   "}, 0x1.b5af4ep-3f},
      {__LINE__, 13, 12, {}, 0.0f},
      {__LINE__, 0, 12, {}, 0.0f},
      {__LINE__, -5, 12, {}, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    RunState s{};
    s.NPRINT = c.NPRINT;
    s.NMAX = c.NMAX;
    for (std::int32_t K = 1; K <= c.NMAX; ++K) {
      s.QSTEP[K] = 10.0f;
      s.CAQ[K] = static_cast<float>(K);
      s.CBQ[K] = 1.0f;
    }
    const std::string text = run(s);
    const std::vector<std::string> lines = cumulative_lines(text);
    ASSERT_EQ(lines.size(), c.qcum_fields.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].substr(4, 12), c.qcum_fields[i]);
      EXPECT_EQ(lines[i].substr(0, 4), "    ");
    }
    if (!lines.empty()) {
      // The mean concentrations left are those of the last print step; B's
      // is 1 / 10 / 5.615.
      EXPECT_EQ(s.CAAVE, c.CAAVE);
      EXPECT_EQ(s.CBAVE, 0x1.23ca34p-6f);
    }
    // The other records appear once whatever NPRINT is.
    EXPECT_EQ(occurrences(text, kR18), 1);
    EXPECT_EQ(occurrences(text, kR21), 1);
    EXPECT_EQ(occurrences(text, kR22), 1);
    EXPECT_EQ(occurrences(text, kR23), 1);
    EXPECT_EQ(s.QCUM[c.NMAX], 10.0f * static_cast<float>(c.NMAX));
  }
}

TEST(CumulativeResults, SingleStepGivesBetaZero) {
  RunState s = after_last_layer({{25, 3, 4}}, 0);
  run(s);
  EXPECT_EQ(s.QCUM[1], 25.0f);
  EXPECT_EQ(s.RATIO, 1.0f);
  EXPECT_EQ(s.BETA, 0.0f);
}

TEST(CumulativeResults, StopsWhenBetaOrAMeanConcentrationCannotBeCalculated) {
  struct Case {
    int line;
    std::vector<Step> steps;
    std::int32_t NPRINT;
    const char* message;
    std::size_t progress_lines;  // R20 lines written before the stop
  };
  const Case cases[] = {
      {__LINE__,
       {},
       1,
       "data set 3: no production step was recorded, so BETA cannot be calculated",
       0},
      {__LINE__,
       {{10, 0, 1}, {10, 0, 2}},
       1,
       "data set 3: no tracer A was produced, so BETA cannot be calculated",
       2},
      {__LINE__,
       {{10, 1, 0}, {10, 2, 0}},
       1,
       "data set 3: no tracer B was produced, so BETA cannot be calculated",
       2},
      // B only in a step of no volume: its mean volume is 0 / 1.
      {__LINE__,
       {{0, 1, 1}, {10, 1, 0}},
       2,
       "data set 3: the mean produced volume of tracer B is zero, so BETA cannot be calculated",
       1},
      {__LINE__,
       {{10, 1, 1}, {0, 1, 1}, {10, 1, 1}},
       1,
       "data set 3: production step 2 produced no volume, so its mean concentrations cannot be "
       "calculated",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    RunState s = after_last_layer(c.steps, c.NPRINT);
    StringReportOutput out;
    Report report(out);
    EXPECT_EQ(failure_message([&] { run_cumulative(s, report); }), c.message);
    // What was written before the stop stays; nothing after it is written.
    EXPECT_EQ(occurrences(out.text(), kR18), 1);
    EXPECT_EQ(occurrences(out.text(), "CB*Q*DELQ"), 1);  // R19
    EXPECT_EQ(cumulative_lines(out.text()).size(), c.progress_lines);
    EXPECT_EQ(occurrences(out.text(), kR21), 0);
    EXPECT_EQ(occurrences(out.text(), kR23), 0);
  }
}

}  // namespace
}  // namespace swctt
