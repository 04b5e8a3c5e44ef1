/*
 * Checks ParameterSet as built from a list of names, with bounds parsed separately by bounds_of.
 * Beyond the deck's own values it covers those that act on the misfit alone (background, dilution
 * and scale), which reach the caller through adjustment() while apply() leaves them out of the
 * deck. Further tests cover tying per-layer values into one for a coarse first stage, spreading
 * the coarse result back, and taking a subset that holds the remaining values fixed. Value arrays
 * match the parameters by position throughout. The background's upper bound is open until
 * bound_backgrounds has seen the measured data.
 */
#include "fit/free_values/free_parameters.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "fit/command/spec_text.h"
#include "fit/data/measured_data.h"
#include "fit/free_values/response_values.h"
#include "state/error.h"

namespace swctt {
namespace {

// Three layers with distinct values, so that each change shows where it went.
DeckValues three_layers() {
  // The flow fractions add up to 1.0, while FPROD / FFLOW differs by layer: 0.5, 1 and 2. This
  // lets the apply test tell which layer's proportion was used.
  DeckValues deck;
  deck.layers.push_back(LayerInputs{1, 10, 0.25f, 0.5f, 0.2f, 0.1f, 0.5f, 0.25f, 0});
  deck.layers.push_back(LayerInputs{2, 8, 0.2f, 0.4f, 0.3f, 0.2f, 0.3f, 0.3f, 0});
  deck.layers.push_back(LayerInputs{3, 6, 0.2f, 0.3f, 0.35f, 0.3f, 0.2f, 0.4f, 1});
  return deck;
}

// Runs the text through the same parsers as a user's options, so an Error may come from the
// parsing, the constructor or set_bounds. A case that is accepted returns "no failure" and then
// fails the comparison of messages.
std::string failure_of(const std::string& free, const std::string& bounds = "") {
  try {
    // The bounds are set only after the names are accepted, so an error in the names is reported
    // first.
    ParameterSet parameters(free_names_of(free), three_layers());
    parameters.set_bounds(bounds_of(bounds));
  } catch (const Error& error) {
    EXPECT_EQ(error.status(), 2);
    return error.what();
  }
  return "no failure";
}

TEST(FreeParameters, NamesLayersStartsAndDefaultBounds) {
  // Names are accepted in either case and reported in upper case. FLOW expands to one parameter
  // for each layer but the last, so four names give five parameters.
  const ParameterSet p({"sor", "RATEK2", "xlmix3", "FLOW"}, three_layers());
  ASSERT_EQ(p.size(), 5u);
  struct Case {
    int line;
    const char* name;
    ParameterKind kind;
    int layer;
    double start, lower, upper;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const double total = double{0.5f} + double{0.3f} + double{0.2f};  // the layers' FFLOW
  const Case cases[] = {
      {__LINE__, "SOR", ParameterKind::kSor, 0, 0.2f, 0, 0.99},  // shared: the first layer's start
      {__LINE__, "RATEK2", ParameterKind::kRatek, 2, 0.2f, 0, inf},
      {__LINE__, "XLMIX3", ParameterKind::kXlmix, 3, 0.3f, 0.01, inf},
      // FLOW frees every layer but the last; bounds 0.1 % .. 100 % of the total
      {__LINE__, "FLOW1", ParameterKind::kFlow, 1, 0.5f, 0.001 * total, total},
      {__LINE__, "FLOW2", ParameterKind::kFlow, 2, 0.3f, 0.001 * total, total},
  };
  // The size was asserted above, so j stays inside the case table. The trace carries the line of
  // the table entry, since a failure in the loop would otherwise not show which entry it belongs
  // to.
  for (std::size_t j = 0; j < p.size(); ++j) {
    const Case& c = cases[j];
    SCOPED_TRACE(c.line);
    const FreeParameter& q = p.parameters()[j];
    EXPECT_EQ(q.name, c.name);
    EXPECT_EQ(q.kind, c.kind);
    EXPECT_EQ(q.layer, c.layer);
    EXPECT_EQ(q.start, c.start);
    // The bounds derived from the total are products of doubles, so these two checks allow a few
    // units in the last place; an infinite bound still has to match as infinity.
    EXPECT_DOUBLE_EQ(q.lower, c.lower);
    EXPECT_DOUBLE_EQ(q.upper, c.upper);
  }
}

TEST(FreeParameters, UsageErrors) {
  struct Case {
    int line;
    std::string free, bounds, message;
  };
  // The bounds are quoted from the parsed numbers, not from the typed text: 1E300 comes back as
  // 1E+300 and inf as INF. The bracket in a range tells whether its end is allowed: SOR in [0, 1)
  // refuses 1, while DILUTION in (0, 1] accepts 1 and refuses 0.
  const Case cases[] = {
      {__LINE__, "", "", "--free: no parameter named"},
      {__LINE__, "PARTK", "",
       "'PARTK' is not a parameter (SOR, RATEK, XLMIX, FLOW, DISPERSIVITY, or one of them with "
       "a layer number; DRIFT; BG_A, BG_B, BG_C, DILUTION, SCALE_A, SCALE_B, SCALE_C)"},
      {__LINE__, "SOR0", "",
       "'SOR0' is not a parameter (SOR, RATEK, XLMIX, FLOW, DISPERSIVITY, or one of them with "
       "a layer number; DRIFT; BG_A, BG_B, BG_C, DILUTION, SCALE_A, SCALE_B, SCALE_C)"},
      {__LINE__, "BG_D", "",
       "'BG_D' is not a parameter (SOR, RATEK, XLMIX, FLOW, DISPERSIVITY, or one of them with "
       "a layer number; DRIFT; BG_A, BG_B, BG_C, DILUTION, SCALE_A, SCALE_B, SCALE_C)"},
      {__LINE__, "BG_B,bg_b", "", "--free: 'BG_B' is named twice"},
      {__LINE__, "SOR,DISPERSIVITY", "",
       "'DISPERSIVITY' is the field model's dispersivity: give a schedule"},
      {__LINE__, "SOR,DRIFT", "", "'DRIFT' is the field model's drift: give a schedule"},
      {__LINE__, "DRIFT2", "", "'DRIFT2': the drift is the test's, not a layer's (DRIFT)"},
      {__LINE__, "SOR4", "", "'SOR4': the data set has 3 layers"},
      {__LINE__, "FLOW3", "", "'FLOW3': the last layer's flow fraction follows from the others"},
      {__LINE__, "SOR,SOR", "", "--free: 'SOR' is named twice"},
      {__LINE__, "SOR2,SOR", "", "--free: 'SOR2' and 'SOR' both set the same value"},
      {__LINE__, "SOR", "RATEK=0:1", "--bounds: 'RATEK' is not free"},
      {__LINE__, "SOR", "SOR=0.1", "--bounds: 'SOR=0.1' is not of the form NAME=LO:HI"},
      {__LINE__, "SOR", "SOR=a:1", "--bounds: 'SOR=A:1': 'A' is not a number"},
      {__LINE__, "SOR", "SOR=0.5:0.5", "--bounds: 'SOR=0.5:0.5': LO is not below HI"},
      // Bounds outside what the model can mean.
      {__LINE__, "SOR", "SOR=1E300:1E301", "--bounds: 'SOR=1E+300:1E+301': SOR must be in [0, 1)"},
      {__LINE__, "SOR", "SOR=0.5:1", "--bounds: 'SOR=0.5:1': SOR must be in [0, 1)"},
      {__LINE__, "SOR", "SOR=-0.1:0.5", "--bounds: 'SOR=-0.1:0.5': SOR must be in [0, 1)"},
      {__LINE__, "SOR", "SOR=0.1:inf", "--bounds: 'SOR=0.1:INF': SOR must be in [0, 1)"},
      {__LINE__, "RATEK", "RATEK=-1:", "--bounds: 'RATEK=-1:': RATEK must be >= 0"},
      {__LINE__, "RATEK", "RATEK=:1e300",
       "--bounds: 'RATEK=:1E+300': 1e+300 is beyond the range of a real (leave the end out for "
       "no bound)"},
      // Infinity is past the largest real as 1E39 is; the end left out is open.
      {__LINE__, "RATEK", "RATEK=:inf",
       "--bounds: 'RATEK=:INF': inf is beyond the range of a real (leave the end out for no "
       "bound)"},
      {__LINE__, "RATEK", "RATEK=:1e39",
       "--bounds: 'RATEK=:1E+39': 1e+39 is beyond the range of a real (leave the end out for no "
       "bound)"},
      {__LINE__, "XLMIX", "XLMIX=0:1", "--bounds: 'XLMIX=0:1': XLMIX must be > 0"},
      {__LINE__, "FLOW1", "FLOW1=0.1:1.5", "--bounds: 'FLOW1=0.1:1.5': FLOW1 must be in [0, 1]"},
      // The misfit's own values: a recovery is a share, a background is not below 0.
      {__LINE__, "DILUTION", "DILUTION=0.5:1.2",
       "--bounds: 'DILUTION=0.5:1.2': DILUTION must be in (0, 1]"},
      {__LINE__, "DILUTION", "DILUTION=0:0.9",
       "--bounds: 'DILUTION=0:0.9': DILUTION must be in (0, 1]"},
      {__LINE__, "BG_B", "BG_B=-1:2", "--bounds: 'BG_B=-1:2': BG_B must be >= 0"},
      {__LINE__, "SCALE_C", "SCALE_C=0:10", "--bounds: 'SCALE_C=0:10': SCALE_C must be > 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(failure_of(c.free, c.bounds), c.message);
  }
  // With one layer, that layer is also the last, whose fraction follows from the others, so FLOW
  // has nothing to free.
  DeckValues one;
  one.layers.push_back(three_layers().layers[0]);
  EXPECT_THROW(ParameterSet({"FLOW"}, one), Error);
}

TEST(FreeParameters, BoundsKeepTheDefaultOfAnEmptySide) {
  ParameterSet p({"SOR", "RATEK"}, three_layers());
  // An empty side leaves that bound alone: SOR keeps its upper 0.99 and RATEK its lower 0.
  p.set_bounds(bounds_of("SOR=0.05:,ratek=:2"));
  EXPECT_EQ(p.parameters()[0].lower, 0.05);
  EXPECT_EQ(p.parameters()[0].upper, 0.99);
  EXPECT_EQ(p.parameters()[1].lower, 0);
  EXPECT_EQ(p.parameters()[1].upper, 2);
  // Bounds can be set again, and the new range replaces the one from the first call.
  p.set_bounds(bounds_of("SOR=0.3:0.4"));
  EXPECT_EQ(p.start()[0], 0.3);  // the start, 0.2, pulled inside
}

TEST(FreeParameters, ApplyWritesEachValueWhereItBelongs) {
  const ParameterSet p({"SOR", "RATEK2", "FLOW1"}, three_layers());
  // SOR goes to the three layers, RATEK to layer 2 only, and FLOW1 to layer 1 with a balancing
  // change in layer 3.
  const double x[] = {0.125, 0.5, 0.6};
  const DeckValues deck = p.apply(x);
  for (const LayerInputs& layer : deck.layers) EXPECT_EQ(layer.SOR, 0.125f);
  // Layers 1 and 3 must keep their own RATEK, as only RATEK2 is free.
  EXPECT_EQ(deck.layers[0].RATEK, 0.1f);
  EXPECT_EQ(deck.layers[1].RATEK, 0.5f);
  EXPECT_EQ(deck.layers[2].RATEK, 0.3f);
  // Layer 1 takes 0.6 of the injection, its production keeping the base
  // proportion 0.25 / 0.5; layer 2 is not free; the last layer takes the rest
  // of the total 1.0, 0.1, with its production in its own proportion 0.4 / 0.2.
  EXPECT_EQ(deck.layers[0].FFLOW, 0.6f);
  EXPECT_FLOAT_EQ(deck.layers[0].FPROD, 0.3f);
  EXPECT_EQ(deck.layers[1].FFLOW, 0.3f);
  EXPECT_FLOAT_EQ(deck.layers[2].FFLOW, 0.1f);
  EXPECT_FLOAT_EQ(deck.layers[2].FPROD, 0.2f);
  // Values that leave nothing for the last layer are refused.
  const double too_much[] = {0.125, 0.5, 0.75};
  // Layer 2 still holds 0.3, so 0.75 + 0.3 = 1.05 already exceeds the total of 1.0.
  EXPECT_THROW(p.apply(too_much), Error);
}

TEST(FreeParameters, PerLayerValuesTieIntoOneForTheFirstStage) {
  ParameterSet p({"SOR1", "RATEK", "SOR2", "SOR3"}, three_layers());
  p.set_bounds(bounds_of("SOR2=0.1:0.6,SOR3=:0.5"));
  // The three SOR values become one, placed where SOR1 stood, and the shared RATEK is carried over
  // as it is: four parameters become two.
  const std::optional<ParameterSet> coarse = p.tied();
  ASSERT_TRUE(coarse.has_value());
  ASSERT_EQ(coarse->size(), 2u);
  const FreeParameter& sor = coarse->parameters()[0];
  EXPECT_EQ(sor.name, "SOR");
  EXPECT_EQ(sor.layer, 0);
  EXPECT_NEAR(sor.start, (double{0.2f} + double{0.3f} + double{0.35f}) / 3, 1e-15);  // the mean
  EXPECT_EQ(sor.lower, 0.1);  // the tightest bounds
  EXPECT_EQ(sor.upper, 0.5);
  EXPECT_EQ(coarse->parameters()[1].name, "RATEK");
  // Spreads the coarse result over the full set: the tied 0.28 is repeated for SOR1, SOR2 and
  // SOR3, and 0.15 stays with RATEK between them.
  const std::vector<double> start = p.start_from_tied(*coarse, {0.28, 0.15});
  EXPECT_EQ(start, (std::vector<double>{0.28, 0.15, 0.28, 0.28}));
  // Layers whose bounds do not overlap share no value: they are not tied, and
  // each starts inside its own bounds.
  ParameterSet apart({"SOR1", "SOR2", "SOR3"}, three_layers());
  // SOR1 must end at 0.1 while SOR2 begins at 0.5. SOR3 has no bounds given, so its start of 0.35f
  // is left as it is.
  apart.set_bounds(bounds_of("SOR1=0:0.1,SOR2=0.5:0.9"));
  EXPECT_FALSE(apart.tied().has_value());
  EXPECT_EQ(apart.start(), (std::vector<double>{0.1, 0.5, double{0.35f}}));
  // Nothing to tie when not every layer's own value is free.
  EXPECT_FALSE(ParameterSet({"SOR1", "SOR2"}, three_layers()).tied().has_value());
  // A shared SOR is a single value already, and FLOW yields only FLOW1 and FLOW2 for three layers.
  EXPECT_FALSE(ParameterSet({"SOR", "FLOW"}, three_layers()).tied().has_value());
}

TEST(FreeParameters, RemarksNameTheFittedValuesPerLayer) {
  // Layer 2 shows RATEK but no flow, and layer 3 shows flow although FLOW1 names layer 1, because
  // it takes up the rest.
  const ParameterSet p({"SOR", "RATEK2", "FLOW1"}, three_layers());
  EXPECT_EQ(p.layer_remarks(),
            (std::vector<std::string>{"fitted: SOR FFLOW FPROD", "fitted: SOR RATEK",
                                      "fitted: SOR FFLOW FPROD"}));
}

}  // namespace
}  // namespace swctt

namespace swctt {
namespace {

TEST(FreeParameters, TheMisfitsOwnValuesLeaveTheDeckAlone) {
  // One value of the deck mixed with three of the misfit, so that a value written to the wrong
  // side would show.
  ParameterSet p({"SOR", "BG_B", "DILUTION", "SCALE_C"}, three_layers());
  ASSERT_EQ(p.size(), 4u);
  const double inf = std::numeric_limits<double>::infinity();
  // Starts: no background, all recovered, the same unit.
  EXPECT_EQ(p.start(), (std::vector<double>{0.2f, 0, 1, 1}));
  EXPECT_EQ(p.parameters()[1].tracer, Tracer::kB);
  // Open at first, because the constructor sees no measured data.
  EXPECT_EQ(p.parameters()[1].upper, inf);
  EXPECT_EQ(p.parameters()[2].lower, 0.01);
  EXPECT_EQ(p.parameters()[2].upper, 1);
  EXPECT_EQ(p.parameters()[3].lower, 0.001);

  // The background's default upper bound is its tracer's peak measured value.
  MeasuredData data;
  data.name = "m.csv";
  // Only B has values, at points 0.5 and -0.75. The peak is taken by magnitude, so the bound
  // becomes 0.75 and not 0.5.
  data.has_b = true;
  data.points = {{2, 10, std::nullopt, 0.5, std::nullopt, 0},
                 {3, 20, std::nullopt, -0.75, std::nullopt, 0}};
  p.bound_backgrounds(data);
  EXPECT_EQ(p.parameters()[1].upper, 0.75);

  // In the order of the names: SOR, BG_B, DILUTION, SCALE_C.
  const double x[] = {0.125, 0.25, 0.85, 2};
  const DeckValues deck = p.apply(x);
  for (std::size_t i = 0; i < deck.layers.size(); ++i) {
    EXPECT_EQ(deck.layers[i].SOR, 0.125f);
    EXPECT_EQ(deck.layers[i].RATEK, three_layers().layers[i].RATEK);
  }
  // The arrays are indexed by tracer A, B, C. Tracers that are not free keep the neutral values,
  // background 0 and scale 1, so B's response here is 0.85 * 2 + 0.25 = 1.95.
  const ResponseAdjustment adjustment = p.adjustment(x);
  EXPECT_EQ(adjustment.background, (std::array<double, 3>{0, 0.25, 0}));
  EXPECT_EQ(adjustment.dilution, 0.85f);  // rounded to a real, as the deck's values are
  EXPECT_EQ(adjustment.scale, (std::array<double, 3>{1, 1, 2}));
  // B's model 2 at 85 % recovery over a background of 0.25.
  EXPECT_DOUBLE_EQ(adjustment.of(Tracer::kB, 2), 0.85f * 2 + 0.25);
  // The remark lists only values written to the deck, so the background, dilution and scale do not
  // appear.
  EXPECT_EQ(p.layer_remarks()[0], "fitted: SOR");

  // The same data hold no C values, so there is no peak to bound BG_C by and the call must throw.
  ParameterSet without_c({"BG_C"}, three_layers());
  try {
    without_c.bound_backgrounds(data);
    FAIL();
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(), "'BG_C' cannot be fitted: the measured data have no values of CC");
  }
}

TEST(FreeParameters, ASubsetHoldsTheOtherValuesWhereTheyStand) {
  const ParameterSet p({"SOR", "XLMIX", "FLOW1", "DILUTION"}, three_layers());
  // One value for each parameter of the whole set, including those the subset leaves out: SOR is
  // to be held at 0.3.
  const std::vector<double> x{0.3, 0.75, 0.4, 0.9};
  // The indices are positions in p, so 1, 2 and 3 pick XLMIX, FLOW1 and DILUTION. Their entries in
  // x become the new starts.
  const ParameterSet flow = p.subset({1, 2, 3}, x);
  ASSERT_EQ(flow.size(), 3u);
  EXPECT_EQ(flow.parameters()[0].name, "XLMIX");
  EXPECT_EQ(flow.start(), (std::vector<double>{0.75, 0.4, 0.9}));
  // Now only three values, in the subset's own order. SOR has no entry, and the deck must still
  // carry the held 0.3 rather than the base deck's value.
  const double y[] = {0.5, 0.45, 0.8};
  const DeckValues deck = flow.apply(y);
  EXPECT_EQ(deck.layers[0].SOR, 0.3f);  // held
  EXPECT_EQ(deck.layers[2].XLMIX, 0.5f);
  EXPECT_EQ(deck.layers[0].FFLOW, 0.45f);
  EXPECT_EQ(flow.adjustment(y).dilution, 0.8f);
  // The whole set written at the same values gives the same deck.
  const double all[] = {0.3, 0.5, 0.45, 0.8};
  const DeckValues same = p.apply(all);
  // Compared exactly: the subset was taken at FLOW1 = 0.4, yet writing 0.45 must give the same
  // flow and production fractions as the whole set does. With layer 2 at 0.3, the last layer
  // receives 0.25 either way.
  for (std::size_t i = 0; i < deck.layers.size(); ++i) {
    EXPECT_EQ(same.layers[i].FFLOW, deck.layers[i].FFLOW);
    EXPECT_EQ(same.layers[i].FPROD, deck.layers[i].FPROD);
    EXPECT_EQ(same.layers[i].XLMIX, deck.layers[i].XLMIX);
  }
}

}  // namespace
}  // namespace swctt
