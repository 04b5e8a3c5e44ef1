// What the field run says of tracer lost beyond a layer's grid.
#include "cli/field_outputs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace swctt {
namespace {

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
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0],
            "data set 2 layer 7: 5 % of the cover tracer and 2 % of the ester with its alcohol "
            "left the model's grid and are lost to the response");
  EXPECT_NE(notes[1].find("layer 9: 0 % of the cover tracer and 1.5 % of the ester"),
            std::string::npos)
      << notes[1];

  const LostShares shares = lost_shares(r.layers[0].balances.back());
  EXPECT_DOUBLE_EQ(shares.C, 0.05);
  EXPECT_DOUBLE_EQ(shares.A_and_B, 0.02);
}

TEST(FieldOutputs, SaysHowTheLayersWereModelledAroundTheWellOnlyWithADrift) {
  FieldResult r;
  r.layers.resize(2);
  r.layers[0].grid = {300, 1.0};
  EXPECT_FALSE(around_the_well_text(r));  // along one radius
  r.sectors = 36;
  r.subdivision = 4;
  EXPECT_EQ(around_the_well_text(r).value_or(""),
            "around the well: 300 cells x 36 sectors per layer, the drift moving parts of 1/16 "
            "of a cell; what leaves the grid is counted as lost");
}

}  // namespace
}  // namespace swctt
