// The measured values of --uncertain: which names the deck has and which of
// them may be uncertain, where a value goes (a layer's, every layer's, a flow
// fraction with the last layer balanced), and draws kept to the physical
// range.
#include "fit/uncertainty/uncertain_inputs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "state/error.h"
#include "state/list_items.h"

namespace swctt {
namespace {

// Two layers alike in POR, unlike in H; PARTK 4.
DeckValues two_layers() {
  DeckValues deck;
  deck.data_set.PARTK = 4;
  deck.data_set.CINJ = 100;
  deck.layers.push_back(LayerInputs{1, 10, 0.25f, 0.5f, 0.2f, 0.1f, 0.6f, 0.3f, 0});
  deck.layers.push_back(LayerInputs{2, 6, 0.25f, 0.4f, 0.3f, 0.2f, 0.4f, 0.2f, 1});
  return deck;
}

std::string failure_of(const std::string& list, const std::string& free = "SOR") {
  const DeckValues deck = two_layers();
  try {
    resolve_uncertain_values(parse_uncertain_inputs(list), deck,
                             ParameterSet(list_items(free), deck));
  } catch (const Error& error) {
    EXPECT_EQ(error.status(), 2);
    return error.what();
  }
  return "no failure";
}

TEST(UncertainInputs, RefusesWhatCannotBeUncertainWithTheReason) {
  struct Case {
    int line;
    const char* list;
    const char* free;
    const char* message;
  };
  const Case cases[] = {
      {__LINE__, "PARTX=4:0.3", "SOR",
       "--uncertain: 'PARTX': not a value of the deck (the measured values that can be uncertain "
       "are PARTK, CINJ, H, POR, FFLOW, DRIFT)"},
      {__LINE__, "DRIFT=0.5:0.1", "SOR",
       "--uncertain: 'DRIFT': the drift is the field model's: give a schedule"},
      {__LINE__, "POR0=0.2:0.01", "SOR",
       "--uncertain: 'POR0': not a value of the deck (the measured values that can be uncertain "
       "are PARTK, CINJ, H, POR, FFLOW, DRIFT)"},
      {__LINE__, "RW=0.25:0.01", "SOR",
       "--uncertain: 'RW': cannot be uncertain: only the measured values PARTK, CINJ, H, POR, "
       "FFLOW, DRIFT can (a fitted value is named by --free)"},
      {__LINE__, "SOR=0.25:0.01", "RATEK",
       "--uncertain: 'SOR': cannot be uncertain: only the measured values PARTK, CINJ, H, POR, "
       "FFLOW, DRIFT can (a fitted value is named by --free)"},
      {__LINE__, "PARTK2=4:0.3", "SOR",
       "--uncertain: 'PARTK2': PARTK is the data set's value, not a layer's"},
      {__LINE__, "H3=10:1", "SOR", "--uncertain: 'H3': the data set has 2 layers"},
      {__LINE__, "H=10:1", "SOR",
       "--uncertain: 'H': the layers' values differ; name one layer's (H1, H2, ...)"},
      {__LINE__, "FFLOW=0.6:0.05", "SOR",
       "--uncertain: 'FFLOW': name the flow fraction of one layer but the last (FFLOW1, ...)"},
      {__LINE__, "FFLOW2=0.4:0.05", "SOR",
       "--uncertain: 'FFLOW2': the last layer's flow fraction follows from the others"},
      {__LINE__, "FFLOW1=0.6:0.05", "SOR,FLOW",
       "--uncertain: 'FFLOW1': the flow fractions are fitted ('FLOW1' is free)"},
      {__LINE__, "PARTK=-1:0.3", "SOR",
       "--uncertain: 'PARTK=-1:0.3': the mean: PARTK must be >= 0"},
      {__LINE__, "POR=0.9..1.2", "SOR",
       "--uncertain: 'POR=0.9..1.2': the range: POR must be in (0, 1]"},
      // From the parser of the distributions: a negative SD, an empty range.
      {__LINE__, "PARTK=4:-0.3", "SOR", "--uncertain: 'PARTK=4:-0.3': the SD must be positive"},
      {__LINE__, "POR=0.3..0.2", "SOR",
       "--uncertain: 'POR=0.3..0.2': the range is empty: LO must be below HI"},
      {__LINE__, "POR=0.25:0.01,POR1=0.25:0.01", "SOR",
       "--uncertain: 'POR' and 'POR1' both set the same value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(failure_of(c.list, c.free), c.message);
  }
}

TEST(UncertainInputs, WritesEachValueWhereItGoes) {
  const DeckValues base = two_layers();
  const std::vector<UncertainValue> inputs = resolve_uncertain_values(
      parse_uncertain_inputs("partk=4:0.3, POR=0.2..0.3, H2=6:0.5, FFLOW1=0.6:0.05, CINJ=100:5"),
      base, ParameterSet({"SOR"}, base));
  ASSERT_EQ(inputs.size(), 5u);
  EXPECT_EQ(inputs[0].name, "PARTK");
  EXPECT_EQ(inputs[0].deck_value, 4);
  EXPECT_EQ(inputs[1].layer, 0);  // every layer's POR, which are alike
  EXPECT_EQ(inputs[2].layer, 2);
  EXPECT_EQ(inputs[2].deck_value, 6);
  const DeckValues deck = with_uncertain_values(base, inputs, {3.5, 0.28, 7, 0.5, 90});
  EXPECT_EQ(deck.data_set.PARTK, 3.5f);
  EXPECT_EQ(deck.data_set.CINJ, 90.0f);
  EXPECT_EQ(deck.layers[0].POR, 0.28f);
  EXPECT_EQ(deck.layers[1].POR, 0.28f);
  EXPECT_EQ(deck.layers[0].H, 10.0f);
  EXPECT_EQ(deck.layers[1].H, 7.0f);
  // FFLOW1 0.6 -> 0.5: FPROD keeps its half of FFLOW, and the last layer
  // takes the rest of the total 1.0 (FPROD in its proportion 0.2 / 0.4).
  EXPECT_FLOAT_EQ(deck.layers[0].FFLOW, 0.5f);
  EXPECT_FLOAT_EQ(deck.layers[0].FPROD, 0.25f);
  EXPECT_FLOAT_EQ(deck.layers[1].FFLOW, 0.5f);
  EXPECT_FLOAT_EQ(deck.layers[1].FPROD, 0.25f);
  // The base deck is left as it was.
  EXPECT_EQ(base.data_set.PARTK, 4.0f);
}

TEST(UncertainInputs, DrawsStayInTheirPhysicalRangeAndThePriorIsTruncated) {
  const DeckValues base = two_layers();
  // POR's mean 0.95 lies inside (0, 1] but a third of N(0.95, 0.1) lies
  // above 1: those draws are drawn again.
  const std::vector<UncertainValue> inputs = resolve_uncertain_values(
      parse_uncertain_inputs("POR=0.95:0.1"), base, ParameterSet({"SOR"}, base));
  RandomStream random(7, DrawStream::kTest, 0);
  double highest = 0;
  int above_mean = 0;
  constexpr int kDraws = 20000;
  for (int i = 0; i < kDraws; ++i) {
    const double value = draw_uncertain_value(inputs[0], random);
    highest = std::max(highest, value);
    above_mean += value > 0.95;
  }
  EXPECT_LE(highest, 1.0);
  // Of N(0.95, 0.1) kept to <= 1, P(> 0.95) = (0.5 - 0.3085) / 0.6915 =
  // 0.277 (Phi(0.5) = 0.6915); its standard error over 20000 draws is 0.003.
  EXPECT_NEAR(static_cast<double>(above_mean) / kDraws, 0.277, 0.012);
  EXPECT_EQ(log_prior(inputs[0], 1.01), -std::numeric_limits<double>::infinity());
  // Inside, the normal's own log-density (the truncation's constant left out).
  EXPECT_NEAR(log_prior(inputs[0], 0.95), -std::log(0.1 * std::sqrt(2 * M_PI)), 1e-12);
}

}  // namespace
}  // namespace swctt
