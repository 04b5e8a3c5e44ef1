// The design's statistical claims against simulation, on the guide's
// validation plan (docs/fit-example-base.dat designed for SOR = 0.25): the
// predicted error of SOR against the spread of simulated fits, PARTK's share
// against its closed form, a longer soak against the dispersion-free
// relation, and a plan too thin to determine SOR. Seeded, so that each runs
// the same draws every time.
#include <gtest/gtest.h>

#include <cmath>

#include "design/design.h"
#include "fit/model/forward_model.h"
#include "parallel/thread_count.h"
#include "parallel/thread_pool.h"
#include "support/run_program.h"

namespace swctt {
namespace {

class DesignValidation : public ::testing::Test {
 protected:
  static DesignOptions plan() {
    DesignOptions options;
    options.deck = test::source_file("docs/fit-example-base.dat").string();
    options.sor = 0.25;
    return options;
  }

  DesignOutcome design(const DesignOptions& options) {
    ForwardModel model;
    const DeckValues base = read_base_deck(options.deck, model);
    return run_design(design_request(base, options), pool_);
  }

  ThreadPool pool_{std::min(all_cores(), 8u)};
};

const CheckedValue& checked(const DesignOutcome& outcome, const std::string& name) {
  for (const CheckedValue& v : outcome.check->values) {
    if (v.name == name) return v;
  }
  throw std::runtime_error("no checked value " + name);
}

TEST_F(DesignValidation, PredictedErrorMatchesTheSpreadOfTwoHundredFits) {
  DesignOptions options = plan();
  options.check = 200;
  options.seed = 17;
  const DesignOutcome outcome = design(options);
  ASSERT_TRUE(outcome.check);
  EXPECT_EQ(outcome.check->fitted, 200u) << outcome.check->first_failure;
  // The sample SD of 200 normal values is within 10 % of the true SD about
  // 95 % of the time (its relative SD is 1 / sqrt(2 x 199) = 5 %): 20 % is
  // four of those, room for what the first order leaves out.
  for (const char* name : {"SOR", "RATEK"}) {
    SCOPED_TRACE(name);
    const CheckedValue& v = checked(outcome, name);
    EXPECT_NEAR(v.ratio, 1, 0.20) << "predicted " << v.predicted_error << ", simulated "
                                  << v.simulated_sd;
    // The fits scatter about the truth: no bias beyond three standard errors
    // of the mean of 200.
    EXPECT_NEAR(v.mean, v.truth, 3 * v.predicted_error / std::sqrt(200.0));
    // Coverage of the predicted 95 % interval: the binomial SD of a share of
    // 0.95 over 200 is 1.5 %.
    EXPECT_GE(v.within_interval, 0.90);
    EXPECT_LE(v.within_interval, 0.99);
    EXPECT_FALSE(v.differs);
  }
  // The validation case's fit (docs/guide/fitting.md) gives SOR a standard error of 0.0014
  // from its residuals; the plan, with RATEK 0.05, predicts about as much.
  EXPECT_NEAR(outcome.chosen->prediction.sor_error(), 0.0014, 0.0003);
}

TEST_F(DesignValidation, PartksShareFollowsFromBetaAndIsSeenInTheFits) {
  // The response reads SOR mostly through BETA = PARTK SOR / (1 - SOR); held
  // at a PARTK off by dK, the fit keeps BETA and moves SOR by
  // -SOR (1 - SOR) / PARTK x dK: 0.25 x 0.75 / 4 x 0.2 = 0.009375 for an SD of 0.2.
  DesignOptions options = plan();
  options.uncertain = "PARTK=4:0.2";
  options.check = 200;
  options.seed = 5;
  const DesignOutcome outcome = design(options);
  const PredictedValue& sor = outcome.chosen->prediction.values.at(0);
  ASSERT_EQ(sor.name, "SOR");
  EXPECT_NEAR(sor.partk_error, 0.009375, 0.05 * 0.009375);
  EXPECT_NEAR(sor.standard_error, std::hypot(sor.noise_error, sor.partk_error), 1e-12);
  const CheckedValue& v = checked(outcome, "SOR");
  EXPECT_NEAR(v.ratio, 1, 0.20) << "predicted " << v.predicted_error << ", simulated "
                                << v.simulated_sd;
}

TEST_F(DesignValidation, ALongerSoakLowersTheSimpleBetasBiasAsTheRelationPredicts) {
  DesignOptions options = plan();
  options.check = 0;
  options.vary = {"TSOAK=2:20:6"};  // 2, 8, 14, 20 days
  const DesignOutcome outcome = design(options);
  const std::vector<GridDesign>& designs = outcome.grid->designs;
  ASSERT_EQ(designs.size(), 4u);
  for (std::size_t i = 0; i < designs.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(designs[i].evaluated) << designs[i].failure;
    const SimpleBeta& s = designs[i].simple;
    ASSERT_TRUE(s.has_beta);
    // The simple reading is low, the relation says so too.
    EXPECT_LT(s.sor_bias, 0);
    EXPECT_LT(s.relation_sor_bias, 0);
    if (i == 0) continue;
    const SimpleBeta& before = designs[i - 1].simple;
    EXPECT_GT(s.sor_bias, before.sor_bias);
    EXPECT_GT(s.relation_sor_bias, before.relation_sor_bias);
    // What the longer soak gains, run against relation: the run's BETA
    // carries the cells' dispersion, an error of first order in XLMIX and DT
    // (docs/apparent-beta.md) that shrinks a little with the soak, some 10 %
    // of the gain here.
    const double run_gain = s.sor_bias - before.sor_bias;
    const double relation_gain = s.relation_sor_bias - before.relation_sor_bias;
    EXPECT_NEAR(run_gain / relation_gain, 1, 0.2);
  }
  // From 2 to 20 days the closed form of a thin slug and a slow reaction,
  // BETA (T + s/2) / (T + (1 + BETA/2) s) with s = (1 - 0.5/2) x 2 = 1.5 days
  // and BETA = 4/3, gives SOR 0.169 and 0.235 against 0.25: a gain of 0.066.
  // This slug (half the injection) and RATEK 0.05 add some 7 %.
  const double thin_2 = (4.0 / 3) * (2 + 0.75) / (2 + (1 + 2.0 / 3) * 1.5);
  const double thin_20 = (4.0 / 3) * (20 + 0.75) / (20 + (1 + 2.0 / 3) * 1.5);
  const double thin_gain = thin_20 / (4 + thin_20) - thin_2 / (4 + thin_2);
  const double relation_gain =
      designs[3].simple.relation_sor_bias - designs[0].simple.relation_sor_bias;
  EXPECT_NEAR(relation_gain, thin_gain, 0.15 * thin_gain);
}

TEST_F(DesignValidation, APlanWithTooFewSamplesLeavesSorUndetermined) {
  struct Case {
    int line;
    std::optional<int> samples;
    std::optional<double> every;
    std::string free, why;
  };
  const Case cases[] = {
      // Two values of one sample for two free values: the fit has no residual left.
      {__LINE__, 1, std::nullopt, "SOR,RATEK", "2 measured values for 2 free values"},
      // The same from a stretch longer than half the production.
      {__LINE__, std::nullopt, 1000.0, "SOR,RATEK", "2 measured values for 2 free values"},
      // Two samples for three values: their interval spans every SOR.
      {__LINE__, 2, std::nullopt, "SOR,RATEK,XLMIX",
       "is wider than the values the fit lets it take"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line);
    DesignOptions options = plan();
    options.samples = c.samples;
    options.sample_every = c.every;
    options.free = c.free;
    const DesignOutcome outcome = design(options);
    EXPECT_FALSE(determines_sor(outcome));
    ASSERT_TRUE(outcome.chosen);
    EXPECT_FALSE(outcome.chosen->prediction.determined);
    EXPECT_NE(outcome.chosen->prediction.undetermined.find(c.why), std::string::npos)
        << outcome.chosen->prediction.undetermined;
    EXPECT_FALSE(outcome.check) << "no simulated tests of a plan that determines nothing";
  }
  // Enough samples determine it.
  DesignOptions options = plan();
  options.samples = 10;
  options.check = 0;
  EXPECT_TRUE(determines_sor(design(options)));
}

}  // namespace
}  // namespace swctt
