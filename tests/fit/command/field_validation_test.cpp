// Validation of the fit on field-like data: "measured" data made by swctt
// itself from a two-layer deck, with a cover tracer, a background of B and
// 85 % recovery, sampled on a time axis (days) with 2 % noise, and fitted
// from far off with several starts. The tolerance on SOR, +-0.015, is the
// accuracy a tracer test is run for. Without the cover tracer the same fit
// must find the flow values less well determined: the worth of the cover
// tracer is measured here, not assumed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "fit/model/cover_tracer.h"
#include "fit/model/forward_model.h"
#include "fit/solving/prepared_fit.h"
#include "parallel/thread_pool.h"
#include "state/list_items.h"
#include "support/fitting.h"
#include "support/run_program.h"
#include "support/synthetic_data.h"

namespace swctt {
namespace {

constexpr const char* kFree = "SOR,RATEK,XLMIX,FLOW,BG_B,DILUTION";
constexpr double kSor = 0.25;
constexpr double kFlow1 = 0.6;
constexpr double kXlmix = 1.5;
constexpr double kRecovery = 0.85;
constexpr double kBackgroundB = 2;  // about a tenth of B's peak

// Two layers alike in SOR, RATEK and XLMIX; the second thin and tight (2 ft
// of porosity 0.1) with 40 % of the flow, so that it reaches five times as
// far for its volume and its share shows in the spread of the response. A
// lean deck: 150 production steps.
DeckValues truth_deck() {
  DeckValues deck = validation_deck(150);
  LayerInputs& first = deck.layers[0];
  first.FFLOW = first.FPROD = static_cast<float>(kFlow1);
  first.XLMIX = static_cast<float>(kXlmix);
  first.LAST = 0;
  deck.layers.push_back(LayerInputs{2, 2, 0.1f, static_cast<float>(kXlmix),
                                    static_cast<float>(kSor), 0.1f, 0.4f, 0.4f, 1});
  return deck;
}

// Far off: SOR 0.1, RATEK 0.05/day, XLMIX 0.8 ft, the flow shares swapped,
// no background, all recovered.
DeckValues far_off(DeckValues deck) {
  for (LayerInputs& layer : deck.layers) {
    layer.SOR = 0.1f;
    layer.RATEK = 0.05f;
    layer.XLMIX = 0.8f;
  }
  deck.layers[0].FFLOW = deck.layers[0].FPROD = 0.4f;
  deck.layers[1].FFLOW = deck.layers[1].FPROD = 0.6f;
  return deck;
}

// The field data as a CSV file holds them, TIME in days; `cover` keeps the
// CC column.
std::string field_csv(std::uint64_t seed, bool cover) {
  const DeckValues truth = truth_deck();
  ForwardModel model;
  const DataSetResult run = model.run(truth);
  const DataSetResult cover_run = model.run(cover_deck(truth, CoverTracer{}));
  SamplingPlan plan;
  plan.seed = seed;
  plan.with_c = cover;
  plan.adjustment.dilution = kRecovery;
  plan.adjustment.background[1] = kBackgroundB;
  return measured_csv(sample_response(ModelResponse{&run, &cover_run}, plan), truth.data_set.QPTOT);
}

// The same read back as the command reads it.
MeasuredData field_data(std::uint64_t seed, bool cover) {
  std::istringstream csv(field_csv(seed, cover));
  return read_measured_data(csv, "field.csv");
}

FitOutcome field_fit(MeasuredData data, int starts, const DeckValues& start, unsigned threads = 4) {
  FitOutcome outcome;
  outcome.spec.free = list_items(kFree);
  outcome.spec.starts = starts;
  outcome.data = std::move(data);
  fit_from(outcome, start, threads);
  return outcome;
}

// The two fits of the noise sample of seed 1 from far off with eight
// starts, with the cover tracer and without, made once for the tests below.
class FieldValidation : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    with_cover_ = new FitOutcome(field_fit(field_data(1, true), 8, far_off(truth_deck())));
    without_cover_ = new FitOutcome(field_fit(field_data(1, false), 8, far_off(truth_deck())));
  }
  static void TearDownTestSuite() {
    delete with_cover_;
    delete without_cover_;
  }
  static FitOutcome* with_cover_;
  static FitOutcome* without_cover_;
};

FitOutcome* FieldValidation::with_cover_ = nullptr;
FitOutcome* FieldValidation::without_cover_ = nullptr;

TEST_F(FieldValidation, SorFromFarOffWithTheCoverTracerBackgroundAndRecovery) {
  const FitOutcome& fit = *with_cover_;
  ASSERT_TRUE(fit.fit->converged) << fit.fit->termination;
  // The time axis was placed on volumes; the cover tracer's stage came first.
  EXPECT_EQ(fit.data.axis, MeasuredAxis::kDays);
  EXPECT_TRUE(fit.cover_stage);
  ASSERT_EQ(fit.fit->stages.size(), 2u);
  EXPECT_EQ(fit.fit->stages[0].name, "cover");
  EXPECT_EQ(fit.fit->stages[0].free, (std::vector<std::string>{"XLMIX", "FLOW1", "DILUTION"}));
  const FittedValue& sor = value_of(fit, "SOR");
  ASSERT_TRUE(sor.standard_error.has_value()) << fit.fit->covariance_note;
  EXPECT_NEAR(sor.value, kSor, 0.015);
  EXPECT_LE(sor.low, kSor);
  EXPECT_GE(sor.high, kSor);
  // The flow found: within a tenth of the truth.
  EXPECT_NEAR(value_of(fit, "FLOW1").value, kFlow1, 0.1 * kFlow1);
  EXPECT_NEAR(value_of(fit, "XLMIX").value, kXlmix, 0.1 * kXlmix);
  EXPECT_NEAR(value_of(fit, "DILUTION").value, kRecovery, 0.02);
  ASSERT_TRUE(fit.starts.has_value());
  EXPECT_EQ(fit.starts->starts.size(), 8u);
}

TEST_F(FieldValidation, WithoutTheCoverTracerTheFlowIsLessWellDetermined) {
  const FitOutcome& with = *with_cover_;
  const FitOutcome& without = *without_cover_;
  ASSERT_TRUE(without.fit->converged) << without.fit->termination;
  EXPECT_FALSE(without.cover_stage);
  // SOR is still found: the tracers A and B tell it.
  EXPECT_NEAR(value_of(without, "SOR").value, kSor, 0.015);
  for (const char* name : {"XLMIX", "FLOW1"}) {
    SCOPED_TRACE(name);
    const FittedValue& a = value_of(with, name);
    const FittedValue& b = value_of(without, name);
    ASSERT_TRUE(a.standard_error && b.standard_error);
    EXPECT_GT(*b.standard_error, *a.standard_error);
    RecordProperty(std::string(name) + "_standard_error_ratio",
                   std::to_string(*b.standard_error / *a.standard_error));
  }
}

TEST(FieldValidationFiles, TheReadmesFieldCaseIsThisValidationCase) {
  // docs/fit-field-base.dat and -measured.csv, which docs/guide/fitting.md fits: the
  // far-off start and the noise sample of seed 1 (regression guards, made
  // by this file's own functions).
  EXPECT_EQ(test::read_file(test::source_file("docs/fit-field-measured.csv")), field_csv(1, true));
  EXPECT_EQ(test::read_file(test::source_file("docs/fit-field-base.dat")),
            deck_text(far_off(truth_deck())));
}

TEST(FieldValidationSeeds, TheCoverTracerNarrowsTheFlowValuesForEveryNoiseSample) {
  // Over noise samples, not one: from near the truth (one start), the cover
  // tracer's residuals make the standard errors of the flow values smaller,
  // and SOR's interval holds the truth all the same.
  DeckValues near = truth_deck();
  near.layers[0].FFLOW = near.layers[0].FPROD = 0.55f;
  near.layers[1].FFLOW = near.layers[1].FPROD = 0.45f;
  constexpr double kSeeds = 5;
  std::map<std::string, double> ratios;
  for (std::uint64_t seed = 2; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    const FitOutcome with = field_fit(field_data(seed, true), 1, near);
    const FitOutcome without = field_fit(field_data(seed, false), 1, near);
    for (const char* name : {"XLMIX", "FLOW1"}) {
      SCOPED_TRACE(name);
      const FittedValue& a = value_of(with, name);
      const FittedValue& b = value_of(without, name);
      ASSERT_TRUE(a.standard_error && b.standard_error);
      EXPECT_GT(*b.standard_error, *a.standard_error);
      ratios[name] += *b.standard_error / *a.standard_error / kSeeds;
    }
    const FittedValue& sor = value_of(with, "SOR");
    EXPECT_NEAR(sor.value, kSor, 0.015);
    EXPECT_LE(sor.low, kSor);
    EXPECT_GE(sor.high, kSor);
  }
  for (const auto& [name, ratio] : ratios) {
    RecordProperty(name + "_mean_standard_error_ratio", std::to_string(ratio));
  }
}

}  // namespace
}  // namespace swctt
