/*
 * Checks how a ParameterSet turns a comma-separated list of names and a deck into fit parameters,
 * and how it writes trial values back into a deck. The tests share one small three-layer deck:
 * names go in through the constructor and ranges through set_bounds, and the results are read from
 * the parameters, the start vector, the applied deck, the tied set and the remarks. Values travel
 * by position, so the order of the names fixes what each entry of a value array means. Bad input
 * must surface as an Error.
 */
#include "fit/free_parameters.h"

#include <gtest/gtest.h>

#include <cmath>

#include "state/error.h"

namespace swctt {
namespace {

// Three layers with distinct values, so that each change shows where it went.
DeckValues three_layers() {
  // The positional fields are LAYER, H, POR, XLMIX, SOR, RATEK, FFLOW, FPROD and LAST. FPROD /
  // FFLOW is 0.5, 1 and 2 over the three layers, so production scaled by another layer's
  // proportion would show.
  DeckValues deck;
  deck.layers.push_back(LayerInputs{1, 10, 0.25f, 0.5f, 0.2f, 0.1f, 0.5f, 0.25f, 0});
  deck.layers.push_back(LayerInputs{2, 8, 0.2f, 0.4f, 0.3f, 0.2f, 0.3f, 0.3f, 0});
  deck.layers.push_back(LayerInputs{3, 6, 0.2f, 0.3f, 0.35f, 0.3f, 0.2f, 0.4f, 1});
  return deck;
}

// Returns the text of the first Error raised by building the set or by setting its bounds. The "no
// failure" result makes a wrongly accepted case fail as an ordinary message mismatch, under its
// own trace.
std::string failure_of(const std::string& free, const std::string& bounds = "") {
  try {
    ParameterSet parameters(free, three_layers());
    parameters.set_bounds(bounds);
  } catch (const Error& error) {
    EXPECT_EQ(error.status(), 2);
    return error.what();
  }
  return "no failure";
}

TEST(FreeParameters, NamesLayersStartsAndDefaultBounds) {
  const ParameterSet p("sor, RATEK2,xlmix3,FLOW", three_layers());
  // Stops the test on a wrong count, because the loop below indexes the five-entry case table by
  // p.size().
  ASSERT_EQ(p.size(), 5u);
  struct Case {
    int line;
    const char* name;
    ParameterKind kind;
    int layer;
    double start, lower, upper;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // Summed from the floats widened to double: 0.3f and 0.2f are not exactly 0.3 and 0.2, so the
  // total is about 1.000000015 rather than 1.
  const double total = double{0.5f} + double{0.3f} + double{0.2f};  // the layers' FFLOW
  const Case cases[] = {
      {__LINE__, "SOR", ParameterKind::kSor, 0, 0.2f, 0, 0.99},  // shared: the first layer's start
      {__LINE__, "RATEK2", ParameterKind::kRatek, 2, 0.2f, 0, inf},
      {__LINE__, "XLMIX3", ParameterKind::kXlmix, 3, 0.3f, 0.01, inf},
      // FLOW frees every layer but the last; bounds 0.1 % .. 100 % of the total
      {__LINE__, "FLOW1", ParameterKind::kFlow, 1, 0.5f, 0.001 * total, total},
      {__LINE__, "FLOW2", ParameterKind::kFlow, 2, 0.3f, 0.001 * total, total},
  };
  for (std::size_t j = 0; j < p.size(); ++j) {
    const Case& c = cases[j];
    SCOPED_TRACE(c.line);
    const FreeParameter& q = p.parameters()[j];
    EXPECT_EQ(q.name, c.name);
    EXPECT_EQ(q.kind, c.kind);
    EXPECT_EQ(q.layer, c.layer);
    // Exact on purpose: the table holds 0.2f widened to double, so a start taken from the double
    // 0.2 would fail.
    EXPECT_EQ(q.start, c.start);
    EXPECT_DOUBLE_EQ(q.lower, c.lower);
    EXPECT_DOUBLE_EQ(q.upper, c.upper);
  }
}

TEST(FreeParameters, UsageErrors) {
  struct Case {
    int line;
    std::string free, bounds, message;
  };
  // Messages quote the input in upper case, so "SOR=a:1" is expected back as 'SOR=A:1'.
  const Case cases[] = {
      {__LINE__, "", "", "--free: no parameter named"},
      {__LINE__, "PARTK", "",
       "'PARTK' is not a parameter (SOR, RATEK, XLMIX, FLOW, or one of them with a layer number)"},
      {__LINE__, "SOR0", "",
       "'SOR0' is not a parameter (SOR, RATEK, XLMIX, FLOW, or one of them with a layer number)"},
      {__LINE__, "SOR4", "", "'SOR4': the data set has 3 layers"},
      {__LINE__, "FLOW3", "", "'FLOW3': the last layer's flow fraction follows from the others"},
      {__LINE__, "SOR,SOR", "", "--free: 'SOR' is named twice"},
      {__LINE__, "SOR2,SOR", "", "--free: 'SOR2' and 'SOR' both set the same value"},
      {__LINE__, "SOR", "RATEK=0:1", "--bounds: 'RATEK' is not free"},
      {__LINE__, "SOR", "SOR=0.1", "--bounds: 'SOR=0.1' is not of the form NAME=LO:HI"},
      {__LINE__, "SOR", "SOR=a:1", "--bounds: 'SOR=A:1': 'A' is not a number"},
      {__LINE__, "SOR", "SOR=0.5:0.5", "--bounds: 'SOR=0.5:0.5': LO is not below HI"},
      // Bounds outside what the model can mean.
      {__LINE__, "SOR", "SOR=1E300:1E301", "--bounds: 'SOR=1E300:1E301': SOR must be in [0, 1)"},
      {__LINE__, "SOR", "SOR=0.5:1", "--bounds: 'SOR=0.5:1': SOR must be in [0, 1)"},
      {__LINE__, "SOR", "SOR=-0.1:0.5", "--bounds: 'SOR=-0.1:0.5': SOR must be in [0, 1)"},
      {__LINE__, "SOR", "SOR=0.1:inf", "--bounds: 'SOR=0.1:INF': SOR must be in [0, 1)"},
      {__LINE__, "RATEK", "RATEK=-1:", "--bounds: 'RATEK=-1:': RATEK must be >= 0"},
      {__LINE__, "RATEK", "RATEK=:1e300",
       "--bounds: 'RATEK=:1E300': 1e+300 is beyond the range of a real"},
      {__LINE__, "XLMIX", "XLMIX=0:1", "--bounds: 'XLMIX=0:1': XLMIX must be > 0"},
      {__LINE__, "FLOW1", "FLOW1=0.1:1.5", "--bounds: 'FLOW1=0.1:1.5': FLOW1 must be in [0, 1]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(failure_of(c.free, c.bounds), c.message);
  }
  // FLOW leaves out the last layer, so a deck of one layer has no flow fraction left to free.
  DeckValues one;
  one.layers.push_back(three_layers().layers[0]);
  EXPECT_THROW(ParameterSet("FLOW", one), Error);
}

TEST(FreeParameters, BoundsKeepTheDefaultOfAnEmptySide) {
  ParameterSet p("SOR,RATEK", three_layers());
  p.set_bounds("SOR=0.05:,ratek=:2");
  EXPECT_EQ(p.parameters()[0].lower, 0.05);
  EXPECT_EQ(p.parameters()[0].upper, 0.99);
  EXPECT_EQ(p.parameters()[1].lower, 0);
  EXPECT_EQ(p.parameters()[1].upper, 2);
  // A second call replaces the earlier SOR range of 0.05 to 0.99.
  p.set_bounds("SOR=0.3:0.4");
  EXPECT_EQ(p.start()[0], 0.3);  // the start, 0.2, pulled inside
}

TEST(FreeParameters, ApplyWritesEachValueWhereItBelongs) {
  const ParameterSet p("SOR,RATEK2,FLOW1", three_layers());
  // In the order of the names: the shared SOR, layer 2's RATEK, layer 1's flow fraction.
  const double x[] = {0.125, 0.5, 0.6};
  const DeckValues deck = p.apply(x);
  for (const LayerInputs& layer : deck.layers) EXPECT_EQ(layer.SOR, 0.125f);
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
  // 0.75 for layer 1 plus the 0.3 that layer 2 keeps is 1.05, more than the total of 1.0.
  EXPECT_THROW(p.apply(too_much), Error);
}

TEST(FreeParameters, PerLayerValuesTieIntoOneForTheFirstStage) {
  ParameterSet p("SOR1,RATEK,SOR2,SOR3", three_layers());
  // SOR1 keeps its default 0 to 0.99, so the range common to the three is max(0, 0.1, 0) = 0.1 to
  // min(0.99, 0.6, 0.5) = 0.5.
  p.set_bounds("SOR2=0.1:0.6,SOR3=:0.5");
  const std::optional<ParameterSet> coarse = p.tied();
  ASSERT_TRUE(coarse.has_value());
  ASSERT_EQ(coarse->size(), 2u);
  const FreeParameter& sor = coarse->parameters()[0];
  EXPECT_EQ(sor.name, "SOR");
  EXPECT_EQ(sor.layer, 0);
  EXPECT_NEAR(sor.start, (double{0.2f} + double{0.3f} + double{0.35f}) / 3, 1e-15);  // the mean
  EXPECT_EQ(sor.lower, 0.1);                                 // the tightest bounds
  EXPECT_EQ(sor.upper, 0.5);
  EXPECT_EQ(coarse->parameters()[1].name, "RATEK");
  // The tied order is SOR, RATEK; the full order is SOR1, RATEK, SOR2, SOR3. The one SOR value,
  // 0.28, is therefore copied to positions 0, 2 and 3, and RATEK's 0.15 lands at position 1.
  const std::vector<double> start = p.start_from_tied(*coarse, {0.28, 0.15});
  EXPECT_EQ(start, (std::vector<double>{0.28, 0.15, 0.28, 0.28}));
  // Layers whose bounds do not overlap share no value: they are not tied, and
  // each starts inside its own bounds.
  ParameterSet apart("SOR1,SOR2,SOR3", three_layers());
  apart.set_bounds("SOR1=0:0.1,SOR2=0.5:0.9");
  EXPECT_FALSE(apart.tied().has_value());
  // 0.2 is pulled down to 0.1 and 0.3 up to 0.5, while layer 3 keeps 0.35f under its default
  // bounds.
  EXPECT_EQ(apart.start(), (std::vector<double>{0.1, 0.5, double{0.35f}}));
  // Nothing to tie when not every layer's own value is free.
  EXPECT_FALSE(ParameterSet("SOR1,SOR2", three_layers()).tied().has_value());
  // SOR is already one shared value, and FLOW frees nothing for the last layer.
  EXPECT_FALSE(ParameterSet("SOR,FLOW", three_layers()).tied().has_value());
}

TEST(FreeParameters, RemarksNameTheFittedValuesPerLayer) {
  const ParameterSet p("SOR,RATEK2,FLOW1", three_layers());
  // FLOW1 also marks layer 3, since the last layer's fractions change to keep the total.
  EXPECT_EQ(p.layer_remarks(), (std::vector<std::string>{"fitted: SOR FFLOW FPROD",
                                                          "fitted: SOR RATEK",
                                                          "fitted: SOR FFLOW FPROD"}));
}

}  // namespace
}  // namespace swctt
