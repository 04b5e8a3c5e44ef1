#include "fit/model/cover_tracer.h"

#include <gtest/gtest.h>

#include <string>

#include "api/deck.h"
#include "field/field_test.h"
#include "fit/data/measured_data.h"
#include "fit/model/forward_model.h"
#include "fit/model/model_response.h"
#include "fit/solving/staged_fit.h"
#include "state/error.h"
#include "support/synthetic_data.h"

namespace swctt {
namespace {

DeckValues two_layers() {
  DeckValues deck = validation_deck(100);
  deck.layers[0].FFLOW = deck.layers[0].FPROD = 0.6f;
  deck.layers[0].LAST = 0;
  deck.layers.push_back(LayerInputs{2, 4, 0.2f, 0.3f, 0.3f, 0.2f, 0.4f, 0.4f, 1});
  return deck;
}

TEST(CoverTracer, ItsDeckIsTheSameWithoutPartitioningOrReaction) {
  const DeckValues deck = two_layers();
  const DeckValues cover = cover_deck(deck, CoverTracer{});
  EXPECT_EQ(cover.data_set.PARTK, 0);
  EXPECT_EQ(cover.data_set.TINJ, deck.data_set.TINJ);
  EXPECT_EQ(cover.data_set.QPTOT, deck.data_set.QPTOT);
  for (std::size_t i = 0; i < deck.layers.size(); ++i) {
    EXPECT_EQ(cover.layers[i].RATEK, 0);
    EXPECT_EQ(cover.layers[i].SOR, deck.layers[i].SOR);
    EXPECT_EQ(cover.layers[i].XLMIX, deck.layers[i].XLMIX);
    EXPECT_EQ(cover.layers[i].FFLOW, deck.layers[i].FFLOW);
  }
  EXPECT_EQ(cover_deck(deck, CoverTracer{1.0}).data_set.TINJ, 1.0f);

  EXPECT_NO_THROW(check_cover_slug(1, deck));  // the whole injection
  for (const double bad : {0.0, -1.0, 1.5}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(check_cover_slug(bad, deck), Error);
  }
}

TEST(CoverTracer, ARunWithoutBIsAFinishedRunForTheFit) {
  // The cover deck makes no B: the run gives A's response and the cause of
  // the missing BETA instead of failing.
  ForwardModel model;
  const DataSetResult& run = model.run(cover_deck(two_layers(), CoverTracer{}));
  EXPECT_TRUE(response_without_b(run));
  EXPECT_EQ(*run.beta_cause, "no tracer B was produced, so BETA cannot be calculated");
  ASSERT_FALSE(run.response.empty());
  double peak = 0;
  for (const ResponseStep& step : run.response) {
    peak = std::max(peak, double{step.CAAVE.value_or(0)});
    EXPECT_EQ(step.CBAVE.value_or(0), 0);
  }
  EXPECT_GT(peak, 0);
  // A run that fails for another cause still fails.
  DeckValues broken = two_layers();
  broken.layers[1].XLMIX = 0;
  EXPECT_THROW(model.run(broken), Error);
}

// The field model's run carries the cover tracer C beside A and B, so the
// fit reads C from the deck's own run: it must be the C of the cover deck's
// own run (no ester, none of its partitioning or reaction), along one
// radius and around the well, over two layers.
TEST(CoverTracer, TheFieldRunsCIsTheCoverDecksRun) {
  const std::string examples = std::string(SWCTT_SOURCE_DIR) + "/examples/";
  Schedule radial = deck_schedule(two_layers().data_set, "deck");
  radial.cover_concentration = 40;
  Schedule around = read_schedule_file(examples + "drift_test.yaml");
  const struct {
    const char* name;
    DeckValues deck;
  } cases[] = {
      {"radial", with_schedule(two_layers(), radial)},
      {"around the well",
       with_schedule(read_deck_file(examples + "drift_test.dat").data_sets[0], around)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ForwardModel shared, apart;
    const ModelResponse both = run_response(shared, c.deck, CoverTracer{}, true, true);
    const DataSetResult& alone = apart.run(cover_deck(c.deck, CoverTracer{}));
    ASSERT_EQ(both.cover->response.size(), alone.response.size());
    double peak = 0;
    for (std::size_t k = 0; k < alone.response.size(); ++k) {
      EXPECT_EQ(both.cover->response[k].CAAVE, alone.response[k].CAAVE) << k;
      EXPECT_EQ(both.cover->response[k].CAQ, alone.response[k].CAQ) << k;
      EXPECT_EQ(both.cover->response[k].CBAVE, 0.0f);
      peak = std::max(peak, double{alone.response[k].CAAVE.value_or(0)});
    }
    EXPECT_GT(peak, 0);
    EXPECT_EQ(both.cover->SUMA, alone.SUMA);
    EXPECT_EQ(both.cover->layers[0].BETA, 0.0f);
    EXPECT_TRUE(both.run->complete);
    EXPECT_GT(both.run->calculated_beta, 0);
  }
}

TEST(CoverTracer, ItsStageFitsTheFlowsValues) {
  const DeckValues deck = two_layers();
  const ParameterSet p({"SOR", "RATEK", "XLMIX", "FLOW", "BG_B", "BG_C", "DILUTION"}, deck);
  EXPECT_EQ(cover_stage_values(p), (std::vector<std::size_t>{2, 3, 5, 6}));
  // SCALE_C takes the cover tracer's level in place of DILUTION, which
  // would move it alike.
  const ParameterSet scaled({"XLMIX2", "DILUTION", "SCALE_C"}, deck);
  EXPECT_EQ(cover_stage_values(scaled), (std::vector<std::size_t>{0, 2}));
  EXPECT_EQ(stage_lines(p, true),
            (std::vector<std::string>{
                "stage 1 of 2: the cover tracer alone: XLMIX,FLOW1,BG_C,DILUTION",
                "stage 2 of 2: all tracers: SOR,RATEK,XLMIX,FLOW1,BG_B,BG_C,DILUTION"}));
  const ParameterSet layers({"SOR1", "SOR2", "XLMIX"}, deck);
  EXPECT_EQ(stage_lines(layers, true),
            (std::vector<std::string>{"stage 1 of 3: the cover tracer alone: XLMIX",
                                      "stage 2 of 3: one value for all layers: SOR,XLMIX",
                                      "stage 3 of 3: all tracers: SOR1,SOR2,XLMIX"}));
  EXPECT_TRUE(stage_lines(ParameterSet({"SOR"}, deck), true).empty());
}

TEST(CoverTracer, AMeasuredPeakFarFromTheModelsIsWarnedOf) {
  // The cover tracer sampled from its own model, scaled by each factor: within
  // 3 either way no warning, beyond it one with the ratio.
  const DeckValues deck = validation_deck(100);
  ForwardModel model;
  const DataSetResult run = model.run(deck);
  const DataSetResult cover = model.run(cover_deck(deck, CoverTracer{}));
  const ModelResponse response{&run, &cover};
  const TracerModel curve(response, {}, Tracer::kC);
  auto sampled = [&](double factor) {
    MeasuredData data;
    data.has_c = true;
    for (int k = 1; k <= 20; ++k) {
      MeasuredPoint p;
      p.volume = 75.0 * k;
      p.c = factor * curve.at(p.volume);
      data.points.push_back(p);
    }
    return data;
  };
  const ParameterSet fixed({"SOR"}, deck);
  for (const double factor : {1.0, 2.9, 1 / 2.9}) {
    SCOPED_TRACE(factor);
    EXPECT_FALSE(cover_level_warning(sampled(factor), curve, fixed).has_value());
  }
  const auto high = cover_level_warning(sampled(8), curve, fixed);
  ASSERT_TRUE(high.has_value());
  EXPECT_EQ(*high,
            "the measured peak of the cover tracer (CC) is 8 times the model's at the start of "
            "the fit, which injects it at the deck's CINJ: if it was injected at another "
            "concentration, give that (cover_concentration in the field model) or free SCALE_C");
  const auto low = cover_level_warning(sampled(0.25), curve, fixed);
  ASSERT_TRUE(low.has_value());
  EXPECT_NE(low->find(" is 0.25 times "), std::string::npos);
  // SCALE_C free takes the level: no warning.
  EXPECT_FALSE(cover_level_warning(sampled(8), curve, ParameterSet({"SOR", "SCALE_C"}, deck)));
}

}  // namespace
}  // namespace swctt
