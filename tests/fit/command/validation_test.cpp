// Validation of the fit: "measured" data made by swctt itself from decks with
// known values (PARTK = 4, SOR = 0.25, RATEK = 0.1/day), with 2 % seeded
// noise, fitted from a start far off (SOR = 0.10). The tolerance of +-0.01 on
// SOR is the accuracy a tracer test is run for. The 95 % interval misses the
// truth for about one noise sample in twenty; the seed is the sampling
// plan's default, not one picked to pass.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "fit/model/forward_model.h"
#include "fit/solving/staged_fit.h"
#include "state/error.h"
#include "state/list_items.h"
#include "support/synthetic_data.h"

namespace swctt {
namespace {

struct Truth {
  std::string name;  ///< a free parameter
  double value;      ///< the value the data were made with
  double tolerance;  ///< how far the fit may miss it
};

// Fits `free` from `start` to data sampled from `truth` and checks each
// fitted value against its true value and its own interval.
void expect_recovered(const DeckValues& truth_deck, const DeckValues& start,
                      const SamplingPlan& plan, const std::string& free,
                      const std::vector<Truth>& truths) {
  ForwardModel model;
  const MeasuredData data = sample_response(model.run(truth_deck), plan);
  const ParameterSet parameters(list_items(free), start);
  const Misfit misfit(data, weights_for(WeightSpec{}, data));
  const FitResult fit = fit_in_stages(parameters, misfit, model, FitSettings{}, FitReporter{});
  EXPECT_TRUE(fit.converged) << fit.termination;
  ASSERT_EQ(fit.values.size(), truths.size());
  for (std::size_t j = 0; j < truths.size(); ++j) {
    const FittedValue& v = fit.values[j];
    SCOPED_TRACE(v.parameter.name);
    EXPECT_EQ(v.parameter.name, truths[j].name);
    EXPECT_NEAR(v.value, truths[j].value, truths[j].tolerance);
    ASSERT_TRUE(v.standard_error.has_value()) << fit.covariance_note;
    EXPECT_LE(v.low, truths[j].value);
    EXPECT_GE(v.high, truths[j].value);
  }
}

DeckValues with_start(DeckValues deck, float sor, float ratek) {
  for (LayerInputs& layer : deck.layers) {
    layer.SOR = sor;
    layer.RATEK = ratek;
  }
  return deck;
}

// Two layers told apart by their flow per pore volume and their mixing
// length, the first with less oil than the second.
DeckValues two_layer_truth() {
  DeckValues deck = validation_deck(300);
  LayerInputs& first = deck.layers[0];
  first.SOR = 0.2f;
  first.FFLOW = first.FPROD = 0.6f;
  first.LAST = 0;
  deck.layers.push_back(LayerInputs{2, 4, 0.2f, 0.3f, 0.3f, 0.1f, 0.4f, 0.4f, 1});
  return deck;
}

SamplingPlan tracers(bool a, bool b) {
  SamplingPlan plan;
  plan.with_a = a;
  plan.with_b = b;
  return plan;
}

TEST(FitValidation, OneLayerBothTracersFindsSorAndRate) {
  const DeckValues truth = validation_deck(300);
  // RATEK within 5 %: B's level, which sets it, carries 2 % noise per point.
  expect_recovered(truth, with_start(truth, 0.10f, 0.05f), tracers(true, true), "SOR,RATEK",
                   {{"SOR", 0.25, 0.01}, {"RATEK", 0.1, 0.005}});
}

TEST(FitValidation, TracerAAloneFindsSorWithTheRateKnown) {
  // A alone: SOR sets the share of A held in the oil, out of reach of the
  // reaction, so A's level tells SOR when RATEK is known.
  const DeckValues truth = validation_deck(300);
  expect_recovered(truth, with_start(truth, 0.10f, 0.1f), tracers(true, false), "SOR",
                   {{"SOR", 0.25, 0.01}});
}

TEST(FitValidation, TracerBAloneFindsSorAndRate) {
  const DeckValues truth = validation_deck(300);
  expect_recovered(truth, with_start(truth, 0.10f, 0.05f), tracers(false, true), "SOR,RATEK",
                   {{"SOR", 0.25, 0.01}, {"RATEK", 0.1, 0.005}});
}

// Fitted in one go from 0.10 this settles with the layers' values swapped
// (SOR1 near 0.29, SOR2 near 0.20, at six times the cost); the first stage,
// one SOR for both, leads it to the right valley.
TEST(FitValidation, TwoLayersFindEachLayersSor) {
  const DeckValues truth = two_layer_truth();
  expect_recovered(truth, with_start(truth, 0.10f, 0.1f), tracers(true, true), "SOR1,SOR2",
                   {{"SOR1", 0.2, 0.01}, {"SOR2", 0.3, 0.01}});
}

TEST(FitValidation, OneLayerWithTheMixingLengthFree) {
  // XLMIX sets the spread of both peaks; with it free SOR must still come out.
  const DeckValues truth = validation_deck(300);
  DeckValues start = with_start(truth, 0.10f, 0.05f);
  start.layers[0].XLMIX = 0.8f;
  expect_recovered(truth, start, tracers(true, true), "SOR,RATEK,XLMIX",
                   {{"SOR", 0.25, 0.01}, {"RATEK", 0.1, 0.005}, {"XLMIX", 0.5, 0.025}});
}

TEST(FitValidation, TwoLayersFindTheirFlowFractions) {
  const DeckValues truth = two_layer_truth();
  DeckValues start = truth;
  for (LayerInputs& layer : start.layers) layer.FFLOW = layer.FPROD = 0.5f;
  expect_recovered(truth, start, tracers(true, true), "FLOW", {{"FLOW1", 0.6, 0.02}});
}

TEST(FitValidation, AValueNoMeasurementDependsOnIsRefused) {
  // Measured only after the deck's production has ended (1500 bbl): the
  // model is 0 there whatever its values.
  ForwardModel model;
  std::istringstream csv("QCUM,CA,CB\n2000,1,1\n2500,0.5,0.5\n");
  const MeasuredData data = read_measured_data(csv, "late.csv");
  const ParameterSet parameters({"SOR"}, validation_deck(300));
  const Misfit misfit(data, weights_for(WeightSpec{}, data));
  try {
    fit_in_stages(parameters, misfit, model, FitSettings{}, FitReporter{});
    FAIL();
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(),
                 "'SOR' cannot be fitted: no measured value depends on it at the start");
  }
}

TEST(FitValidation, TwinLayersCannotBeToldApart) {
  // Two layers alike in every value: their SORs move the response the same way.
  DeckValues twins = validation_deck(300);
  twins.layers[0].FFLOW = twins.layers[0].FPROD = 0.5f;
  twins.layers[0].LAST = 0;
  twins.layers.push_back(twins.layers[0]);
  twins.layers[1].LAYER = 2;
  twins.layers[1].LAST = 1;
  ForwardModel model;
  const MeasuredData data = sample_response(model.run(twins), SamplingPlan{});
  const ParameterSet parameters({"SOR1", "SOR2"}, with_start(twins, 0.10f, 0.1f));
  const Misfit misfit(data, weights_for(WeightSpec{}, data));
  try {
    fit_in_stages(parameters, misfit, model, FitSettings{}, FitReporter{});
    FAIL();
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(),
                 "the measured data cannot tell 'SOR1' and 'SOR2' apart at the start: fit one of "
                 "them, or a shared value");
  }
}

TEST(FitValidation, RateWithoutMeasuredBIsRefusedBeforeTheFit) {
  ForwardModel model;
  const DeckValues truth = validation_deck(300);
  const MeasuredData data = sample_response(model.run(truth), tracers(true, false));
  const ParameterSet parameters({"SOR", "RATEK"}, truth);
  const Misfit misfit(data, weights_for(WeightSpec{}, data));
  const std::int64_t runs = model.runs();
  try {
    fit_in_stages(parameters, misfit, model, FitSettings{}, FitReporter{});
    FAIL() << "RATEK was fitted without B";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(),
                 "'RATEK' cannot be fitted without measured values of B: the reaction rate is "
                 "read from the product it makes");
  }
  EXPECT_EQ(model.runs(), runs);  // refused before any run
}

TEST(FitValidation, AFitCutShortSaysItDidNotConverge) {
  ForwardModel model;
  const DeckValues truth = validation_deck(300);
  const MeasuredData data = sample_response(model.run(truth), SamplingPlan{});
  const ParameterSet parameters({"SOR", "RATEK"}, with_start(truth, 0.10f, 0.05f));
  const Misfit misfit(data, weights_for(WeightSpec{}, data));
  FitSettings settings;
  settings.max_iterations = 1;
  const FitResult fit = fit_in_stages(parameters, misfit, model, settings, FitReporter{});
  EXPECT_FALSE(fit.converged);
  EXPECT_EQ(fit.iterations, 1);
  // What it has: the values after its one step, closer than the start.
  EXPECT_LT(fit.cost, fit.initial_cost);
}

}  // namespace
}  // namespace swctt
