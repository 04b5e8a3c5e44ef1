// What the field run says of tracer lost beyond a layer's grid.
#include "cli/field_outputs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/field_decks.h"

namespace swctt {
namespace {

// Checks the wording and thresholds of the field run's text outputs on results and schedules built
// by hand, so no model is run. Layers with chosen balances go through the lost-tracer notes, a
// bare grid and sector count through the around-the-well line, and short schedules through the
// drift warning. The empty balance put before the filled one in a layer makes a reader of the
// wrong period see no loss at all.
FieldLayerResult layer(int LAYER, double injected_C, double outer_C, double injected_A,
                       double outer_A, double outer_B) {
  FieldLayerResult l;
  l.inputs.LAYER = LAYER;
  FieldBalance b;
  b.injected_C = injected_C;
  b.outer_C = outer_C;
  b.injected_A = injected_A;
  b.outer_A = outer_A;
  b.outer_B = outer_B;
  l.balances = {FieldBalance{}, b};  // the last period's counts
  return l;
}

TEST(FieldOutputs, NotesEachLayerThatLostMoreThanAPercentOfATracer) {
  FieldResult r;
  r.layers = {
      layer(7, 100, 5, 200, 1, 3),        // C 5 %, A with B (1 + 3) / 200 = 2 %
      layer(8, 100, 0.5, 100, 0.4, 0.5),  // 0.5 % and 0.9 %: below the note
      layer(9, 100, 0, 100, 0.5, 1),      // only the ester's 1.5 %
      layer(10, 0, 0, 0, 0, 0),           // nothing injected, nothing lost
  };
  const std::vector<std::string> notes = lost_tracer_notes(2, r);
  // Layer 9 is noted for its ester alone, so either share over 1 % is enough. The assertion stops
  // the test before notes[1] is read from a shorter list.
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0],
            "data set 2 layer 7: 5 % of the cover tracer and 2 % of the ester with its alcohol "
            "left the model's grid and are lost to the response");
  EXPECT_NE(notes[1].find("layer 9: 0 % of the cover tracer and 1.5 % of the ester"),
            std::string::npos)
      << notes[1];

  // The shares are fractions, while the notes print percent: (1 + 3) / 200 = 0.02 appears as 2 %.
  const LostShares shares = lost_shares(r.layers[0].balances.back());
  EXPECT_DOUBLE_EQ(shares.C, 0.05);
  EXPECT_DOUBLE_EQ(shares.A_and_B, 0.02);
}

TEST(FieldOutputs, SaysHowTheLayersWereModelledAroundTheWellOnlyWithADrift) {
  FieldResult r;
  r.layers.resize(2);
  r.layers[0].grid = {300, 1.0};
  // The grid is already set here, so it is the sector count that decides whether there is a text.
  EXPECT_FALSE(around_the_well_text(r));  // along one radius
  r.sectors = 36;
  r.subdivision = 4;
  EXPECT_EQ(around_the_well_text(r).value_or(""),
            "around the well: 300 cells x 36 sectors per layer, the drift moving parts of 1/16 "
            "of a cell; what leaves the grid is counted as lost");
}

SchedulePeriod period(double days, double rate, double drift = 0, double direction = 0) {
  SchedulePeriod p;
  p.days = days;
  p.rate = rate;
  p.drift = drift;
  p.drift_direction = direction;
  return p;
}

// One layer 10 ft thick, porosity 0.25, SOR 0.2: 300 bbl injected (1684.4
// ft3) reach sqrt(0.25^2 + 2 1684.4 / (2 pi 10 0.25 0.8)) = 16.375 ft.
TEST(FieldOutputs, WarnsOfADriftThatCarriesTheBankMoreThanAThirdOfItsRadius) {
  const DeckValues d = test::one_layer(4, 0.2f, 0.1f);
  const struct {
    int line;
    std::vector<SchedulePeriod> periods;
    double carried;
    bool warned;
  } cases[] = {
      {__LINE__, {period(1, 300), period(5, 0, 1.2), period(1, -300)}, 6, true},
      {__LINE__, {period(1, 300), period(5, 0, 1.0), period(1, -300)}, 5, false},
      // the production's drift back toward the well: 6 - 0.6 ft net
      {__LINE__, {period(1, 300), period(5, 0, 1.2, 30), period(0.5, -300, 1.2, 210)}, 5.4, false},
  };
  // A third of the radius is 5.458 ft: 6 ft is beyond it, and 5.4 ft, 33.0 %, stays just below.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Schedule s;
    s.has_drift = true;
    s.periods = c.periods;
    const DriftReach reach = drift_reach(d, 0, s);
    EXPECT_NEAR(reach.carried, c.carried, 1e-12);
    // One radius serves all the cases because each injects 300 bbl; the third produces only 150
    // bbl, which does not change it.
    EXPECT_NEAR(reach.radius, 16.374953657, 1e-6);
    const std::optional<std::string> warning = drift_reach_warning(d, s);
    EXPECT_EQ(warning.has_value(), c.warned);
    if (c.warned) {
      // Compares only the text before the opening bracket; layer index 0 is printed as layer 1,
      // and 6 / 16.375 as 36.6 %.
      EXPECT_EQ(warning->substr(0, warning->find(" (")),
                "the drift carries the bank of layer 1 6 ft, 36.6 % of its radius of 16.4 ft");
    }
  }
}

}  // namespace
}  // namespace swctt
