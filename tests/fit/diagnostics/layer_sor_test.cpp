// One SOR fitted to two layers against each layer's own, by AIC: layers of
// SOR 0.15 and 0.30 are told apart, layers of one SOR are not (over seeds).
#include "fit/diagnostics/layer_sor.h"

#include <gtest/gtest.h>

#include "fit/solving/staged_fit.h"
#include "support/synthetic_data.h"

namespace swctt {
namespace {

// Two layers told apart by their flow per pore volume and mixing length.
DeckValues two_layers(float sor1, float sor2) {
  // The two layers' flow and production shares are 0.6 and 0.4, so each adds up to 1. LAST moves
  // from the first layer to the second, which now ends the list.
  DeckValues deck = validation_deck(300);
  LayerInputs& first = deck.layers[0];
  first.SOR = sor1;
  first.FFLOW = first.FPROD = 0.6F;
  first.LAST = 0;
  deck.layers.push_back(LayerInputs{2, 4, 0.2F, 0.3F, sor2, 0.1F, 0.4F, 0.4F, 1});
  return deck;
}

// What check_layer_sors takes over from the shared fit; fitted is the deck with the best SOR and
// RATEK put in.
struct Shared {
  MeasuredData data;
  Misfit misfit;
  FitResult fit;
  DeckValues fitted;
};

// Samples the model's response to truth with the noise of the given seed, then fits one SOR for
// all layers together with RATEK. The fit's x follows the order of the names, so x[0] is the SOR.
Shared fit_one_sor(const DeckValues& truth, std::uint64_t seed, ForwardModel& model) {
  SamplingPlan plan;
  plan.seed = seed;
  MeasuredData data = sample_response(model.run(truth), plan);
  Misfit misfit(data, weights_for(WeightSpec{}, data));
  const ParameterSet parameters({"SOR", "RATEK"}, truth);
  FitResult fit = fit_in_stages(parameters, misfit, model, FitSettings{}, FitReporter{});
  DeckValues fitted = parameters.apply(fit.x.data());
  return {std::move(data), std::move(misfit), std::move(fit), std::move(fitted)};
}

TEST(LayerSors, LayersOfDifferentSorAreToldApart) {
  ForwardModel model;
  const Shared s = fit_one_sor(two_layers(0.15F, 0.30F), 1, model);
  // The comparison below is between best fits, so a shared fit that stopped early would make it
  // meaningless.
  ASSERT_TRUE(s.fit.converged);
  // The shared SOR lies between the two and is neither.
  EXPECT_GT(s.fit.x[0], 0.16);
  EXPECT_LT(s.fit.x[0], 0.29);
  const auto check =
      check_layer_sors({"SOR", "RATEK"}, {}, s.fitted, s.data, s.misfit, s.fit, model, nullptr);
  ASSERT_TRUE(check.has_value());
  EXPECT_EQ(check->failure, "");
  EXPECT_TRUE(check->prefers_layers);
  ASSERT_EQ(check->sors.size(), 2u);
  EXPECT_NEAR(check->sors[0], 0.15, 0.02);
  EXPECT_NEAR(check->sors[1], 0.30, 0.02);
  // Separate SORs free three values (SOR1, SOR2, RATEK) instead of two, and AIC charges for the
  // extra one. The gain has to exceed the margin; a slightly lower AIC is not enough.
  EXPECT_LT(check->aic_layers, check->aic_shared - kLayerSorAicMargin);
  EXPECT_EQ(
      check->warning.rfind("one SOR is fitted to 2 layers, but each layer's own SOR (SOR1 ", 0), 0u)
      << check->warning;
  // The warning ends with the list of names to free, SOR replaced by one name per layer.
  EXPECT_NE(check->warning.find("; fit SOR1,SOR2,RATEK"), std::string::npos) << check->warning;
}

TEST(LayerSors, LayersOfOneSorAreNotSplit) {
  ForwardModel model;
  // Noise alone can reward the extra free value a little, so one seed could pass by luck; eight
  // have to agree.
  for (std::uint64_t seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(seed);
    const Shared s = fit_one_sor(two_layers(0.25F, 0.25F), seed, model);
    const auto check =
        check_layer_sors({"SOR", "RATEK"}, {}, s.fitted, s.data, s.misfit, s.fit, model, nullptr);
    // The comparison is made and gives a result even when the shared SOR wins; only the warning
    // stays empty.
    ASSERT_TRUE(check.has_value());
    EXPECT_FALSE(check->prefers_layers) << check->aic_layers << " " << check->aic_shared;
    EXPECT_TRUE(check->warning.empty());
  }
}

TEST(LayerSors, NothingToCompareWithOneLayerOrNoSharedSor) {
  ForwardModel model;
  const Shared two = fit_one_sor(two_layers(0.2F, 0.2F), 1, model);
  // The list of names decides: this deck has two layers, but SOR is not among the names, so the
  // result is an empty optional and not a failure text.
  EXPECT_FALSE(
      check_layer_sors({"RATEK"}, {}, two.fitted, two.data, two.misfit, two.fit, model, nullptr));
  // Here SOR is named, but a single layer leaves nothing to split.
  const Shared one = fit_one_sor(validation_deck(100), 1, model);
  EXPECT_FALSE(
      check_layer_sors({"SOR", "RATEK"}, {}, one.fitted, one.data, one.misfit, one.fit, model, nullptr));
}

}  // namespace
}  // namespace swctt
