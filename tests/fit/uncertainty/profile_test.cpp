// Profile intervals of the fit: their ends lie where the sum of squares, the
// other values fitted again, meets the threshold RSS_min (1 + F / (n - p)),
// checked by refits of our own at the ends; on the nearly linear validation
// case they match the linearised intervals; an end beyond a bound is the
// bound; a fit of one value profiles without refits.
#include "fit/uncertainty/profile.h"

#include <gtest/gtest.h>

#include <cmath>

#include "fit/command/spec_text.h"
#include "fit/model/forward_model.h"
#include "fit/solving/refit.h"
#include "fit/solving/staged_fit.h"
#include "stats/profile_threshold.h"
#include "support/synthetic_data.h"

namespace swctt {
namespace {

struct Case {
  MeasuredData data;
  Misfit misfit;
  DeckValues start;
};

Case validation_case() {
  ForwardModel model;
  const DeckValues truth = validation_deck(100);
  MeasuredData data = sample_response(model.run(truth), SamplingPlan{});
  const Weights weights = weights_for(WeightSpec{}, data);
  DeckValues start = truth;
  start.layers[0].SOR = 0.2f;
  start.layers[0].RATEK = 0.08f;
  return {data, Misfit(data, weights), start};
}

FitResult best_fit(const ParameterSet& parameters, const Misfit& misfit) {
  ForwardModel model;
  return fit_in_stages(parameters, misfit, model, FitSettings{}, FitReporter{});
}

TEST(Profile, EndsMeetTheThresholdAndMatchTheLinearisedIntervalsOfANearlyLinearFit) {
  const Case c = validation_case();
  const ParameterSet parameters({"SOR", "RATEK"}, c.start);
  const FitResult best = best_fit(parameters, c.misfit);
  ASSERT_TRUE(best.converged);
  const std::vector<ProfileInterval> profiles =
      profile_intervals(parameters, c.misfit, best, {0, 1}, 0.95, 50, nullptr);
  ASSERT_EQ(profiles.size(), 2u);
  const double threshold = profile_threshold(2 * best.cost, best.residuals, 2, 0.95);
  for (const ProfileInterval& p : profiles) {
    SCOPED_TRACE(p.name);
    const FittedValue& v = best.values[p.index];
    ASSERT_TRUE(p.low && p.high) << p.note;
    EXPECT_EQ(p.low_end, ProfileEnd::kFound);
    EXPECT_EQ(p.high_end, ProfileEnd::kFound);
    EXPECT_DOUBLE_EQ(p.threshold, threshold);
    EXPECT_GT(p.refits, 4u);
    // F(1, n - p) is t^2: for a linear model the two intervals are one.
    const double width = v.high - v.low;
    EXPECT_NEAR(*p.low, v.low, 0.05 * width);
    EXPECT_NEAR(*p.high, v.high, 0.05 * width);
    EXPECT_FALSE(p.disagrees);
    // Our own refit of the other value at each end meets the threshold; a
    // tenth of the width inside, the sum of squares is below it.
    const std::size_t other = 1 - p.index;
    for (const double end : {*p.low, *p.high}) {
      for (const double inward : {0.0, 0.1}) {
        const double at = end + (end < v.value ? inward : -inward) * width;
        std::vector<double> x = best.x;
        x[p.index] = at;
        const ParameterSet rest = parameters.subset({other}, x);
        ForwardModel model;
        const FitResult fit = refit(rest, c.misfit, {best.x[other]}, model, 50);
        if (inward == 0) {
          EXPECT_NEAR(2 * fit.cost, threshold, 2e-3 * (threshold - 2 * best.cost));
        } else {
          EXPECT_LT(2 * fit.cost, threshold);
        }
      }
    }
    // The curve holds the best fit and runs in order of the value.
    for (std::size_t i = 1; i < p.curve.size(); ++i) {
      EXPECT_LT(p.curve[i - 1].value, p.curve[i].value);
    }
  }
}

TEST(Profile, AnEndBeyondABoundIsTheBound) {
  const Case c = validation_case();
  ParameterSet parameters({"SOR", "RATEK"}, c.start);
  // The fit's interval is about 0.2422 .. 0.2520 about 0.2471; a bound at
  // 0.245 cuts it.
  parameters.set_bounds(bounds_of("SOR=0.245:0.5"));
  const FitResult best = best_fit(parameters, c.misfit);
  ASSERT_TRUE(best.converged);
  ASSERT_GT(best.x[0], 0.245);
  const ProfileInterval p =
      profile_intervals(parameters, c.misfit, best, {0}, 0.95, 50, nullptr).front();
  EXPECT_EQ(p.low_end, ProfileEnd::kAtBound);
  EXPECT_EQ(*p.low, 0.245);
  EXPECT_EQ(p.high_end, ProfileEnd::kFound);
  EXPECT_GT(*p.high, best.x[0]);
}

TEST(Profile, OfTheOnlyFreeValueIsItsOwnMisfit) {
  const Case c = validation_case();
  DeckValues start = c.start;
  start.layers[0].RATEK = 0.1f;  // the truth's: only SOR is fitted
  const ParameterSet parameters({"SOR"}, start);
  const FitResult best = best_fit(parameters, c.misfit);
  ASSERT_TRUE(best.converged);
  const ProfileInterval p =
      profile_intervals(parameters, c.misfit, best, {0}, 0.95, 50, nullptr).front();
  EXPECT_EQ(p.refits, 0u);
  ASSERT_TRUE(p.low && p.high);
  ForwardModel model;
  const double rss = c.misfit.sum_of_squares(model.run(parameters.apply(&*p.low)));
  EXPECT_NEAR(rss, p.threshold, 2e-3 * (p.threshold - 2 * best.cost));
}

}  // namespace
}  // namespace swctt
