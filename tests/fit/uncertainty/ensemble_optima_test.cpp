// The Monte Carlo loop with several optima: every draw is fitted again from
// the best fit and from each other optimum, and keeps the refit of least
// cost; the loop counts the draws whose kept refit came from another one.
#include <gtest/gtest.h>

#include "fit/model/forward_model.h"
#include "fit/uncertainty/bootstrap.h"
#include "fit/uncertainty/ensemble.h"
#include "support/synthetic_data.h"

namespace swctt {
namespace {

TEST(EnsembleOptima, EachDrawKeepsTheRefitOfLeastCostAndCountsAChangeOfOptimum) {
  ForwardModel model;
  const DeckValues truth = validation_deck(60);
  const MeasuredData data = sample_response(model.run(truth), SamplingPlan{});
  const ParameterSet parameters({"SOR", "RATEK"}, truth);
  const Misfit misfit(data, weights_for(WeightSpec{}, data));
  // Four iterations are too few to come back from SOR 0.6, RATEK 0.3, and
  // enough from the truth, which stands in for a second optimum here.
  EnsembleSetup setup;
  setup.parameters = &parameters;
  setup.misfit = &misfit;
  setup.best = {0.6, 0.3};
  setup.max_iterations = 4;
  setup.seed = 5;
  const std::vector<double> residuals(misfit.size(), 0.01);
  const BootstrapData bootstrap(misfit, residuals, NoiseModel::kNormal, 2);
  setup.bootstrap = &bootstrap;
  const DrawSources noise{"data noise", true, {}};
  const EnsembleRun alone = run_draws(setup, noise, 12);
  setup.optima = {{0.25, 0.1}};
  const EnsembleRun both = run_draws(setup, noise, 12);
  ASSERT_EQ(both.draws.size(), 12u);
  std::size_t changed = 0;
  for (std::size_t i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    const EnsembleDraw& with = both.draws[i];
    const EnsembleDraw& without = alone.draws[i];
    ASSERT_TRUE(with.ok) << with.failure;
    if (without.ok) {
      EXPECT_LE(with.cost, without.cost);
    }
    if (with.optimum == 1) {
      ++changed;
      // Near the truth, where the draw's data were made.
      EXPECT_NEAR(with.x[0], 0.25, 0.02);
    } else {
      EXPECT_EQ(with.x, without.x);  // the same refit from the best fit
    }
  }
  EXPECT_EQ(both.changed_optimum, changed);
  EXPECT_GT(changed, 6u);  // from SOR 0.6 four iterations do not reach 0.25
  EXPECT_EQ(alone.changed_optimum, 0u);
}

}  // namespace
}  // namespace swctt
