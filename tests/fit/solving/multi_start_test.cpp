/*
 * Checks how a multi-start fit picks its starting points and sorts its results. Bounds become
 * finite ranges, the ranges are cut into strata from which seeded starts are drawn, and the
 * finished fits are reduced to the optima that really differ from the best. The fits here are
 * written by hand, so no model runs.
 */
#include "fit/solving/multi_start.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "fit/command/spec_text.h"
#include "state/error.h"

namespace swctt {
namespace {

DeckValues two_layers() {
  DeckValues deck;
  deck.layers.push_back(LayerInputs{1, 10, 0.25f, 0.5f, 0.2f, 0.1f, 0.6f, 0.6f, 0});
  deck.layers.push_back(LayerInputs{2, 4, 0.2f, 0.5f, 0.2f, 0.1f, 0.4f, 0.4f, 1});
  return deck;
}

TEST(MultiStart, StartRangesCloseAnOpenEndAtFourTimesTheStart) {
  // The ranges come back in the order of these names. Only SOR gets bounds of its own below; the
  // others keep their defaults.
  ParameterSet p({"SOR", "RATEK", "XLMIX", "FLOW1"}, two_layers());
  p.set_bounds(bounds_of("SOR=0.05:0.5"));
  const std::vector<StartRange> r = start_ranges(p);
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].low, 0.05);
  EXPECT_EQ(r[0].high, 0.5);
  EXPECT_EQ(r[1].low, 0);
  EXPECT_DOUBLE_EQ(r[1].high, 4 * double{0.1f});  // RATEK >= 0, start 0.1
  EXPECT_EQ(r[2].low, 0.01);
  EXPECT_DOUBLE_EQ(r[2].high, 4 * double{0.5f});
  EXPECT_DOUBLE_EQ(r[3].high, double{0.6f} + double{0.4f});  // the total flow

  // A background that starts at 0 with no peak to close it has no range.
  const ParameterSet open({"BG_B"}, two_layers());
  // Four times a start of 0 is still 0, so the rule for open ends gives no width here.
  try {
    start_ranges(open);
    FAIL();
  } catch (const Error& error) {
    EXPECT_EQ(error.status(), 2);
    EXPECT_STREQ(error.what(),
                 "--starts: 'BG_B' has no range to spread starts over (give it bounds: --bounds "
                 "BG_B=LO:HI)");
  }
}

TEST(MultiStart, ALatinHypercubeHasEveryStratumOncePerValue) {
  ParameterSet p({"SOR", "XLMIX", "DILUTION"}, two_layers());
  p.set_bounds(bounds_of("SOR=0.1:0.3,XLMIX=0.2:1.2,DILUTION=0.5:1"));
  const std::vector<StartRange> ranges = start_ranges(p);
  const int count = 9;
  const auto starts = latin_hypercube_starts(p, count, 11);
  ASSERT_EQ(starts.size(), 9u);
  EXPECT_EQ(starts[0], p.start());  // the deck's own first
  for (std::size_t j = 0; j < ranges.size(); ++j) {
    SCOPED_TRACE(j);
    std::vector<int> strata;
    for (std::size_t i = 1; i < starts.size(); ++i) {
      // Place is the fraction of the range, and eight strata serve the eight drawn starts. XLMIX
      // 0.76 in 0.2 to 1.2 is at 0.56; times 8 that is 4.48, stratum 4.
      const double place = (starts[i][j] - ranges[j].low) / (ranges[j].high - ranges[j].low);
      ASSERT_GE(place, 0);
      ASSERT_LT(place, 1 + 1e-6);
      // A start rounded up to the range's end would give stratum 8, so it is counted in the last,
      // 7.
      strata.push_back(std::min(static_cast<int>(place * (count - 1)), count - 2));
    }
    std::sort(strata.begin(), strata.end());
    for (int k = 0; k < count - 1; ++k) EXPECT_EQ(strata[static_cast<std::size_t>(k)], k);
  }
  // Seeded: the same seed gives the same starts, another seed others.
  EXPECT_EQ(latin_hypercube_starts(p, count, 11), starts);
  EXPECT_NE(latin_hypercube_starts(p, count, 12), starts);
  // One start is the deck's alone, with no ranges needed.
  const ParameterSet open({"BG_B"}, two_layers());
  EXPECT_EQ(latin_hypercube_starts(open, 1, 11).size(), 1u);
}

TEST(MultiStart, FlowFractionsOfAStartLeaveTheLastLayerItsShare) {
  DeckValues three = two_layers();
  // The second layer came marked as the last; the third takes that mark over.
  three.layers[1].LAST = 0;
  three.layers[0].FFLOW = three.layers[0].FPROD = 0.5f;
  three.layers[1].FFLOW = three.layers[1].FPROD = 0.3f;
  three.layers.push_back(LayerInputs{3, 4, 0.2f, 0.5f, 0.2f, 0.1f, 0.2f, 0.2f, 1});
  const ParameterSet p({"FLOW"}, three);
  const double total = p.total_flow();
  for (const std::vector<double>& x : latin_hypercube_starts(p, 40, 3)) {
    // Fractions such as 0.7 and 0.6 would together exceed the total of 1. At least a thousandth
    // must remain for the third layer; 1e-6 allows for rounding.
    EXPECT_LE(x[0] + x[1], total * 0.999 + 1e-6);
    EXPECT_NO_THROW(p.apply(x.data()));
  }
}

// Needs one standard error per value of x.
FitResult fitted(std::vector<double> x, std::vector<double> se, double cost,
                 bool converged = true) {
  FitResult f;
  f.x = x;
  f.cost = cost;
  f.converged = converged;
  for (std::size_t j = 0; j < x.size(); ++j) {
    FittedValue v;
    v.parameter.name = j == 0 ? "SOR" : "XLMIX";
    v.value = x[j];
    v.standard_error = se[j];
    f.values.push_back(v);
  }
  return f;
}

TEST(MultiStart, DistinctOptimaDifferBeyondTheirStandardErrorsAtCostsNearTheBest) {
  std::vector<StartFit> starts(7);
  starts[0].fit = fitted({0.25, 0.5}, {0.01, 0.05}, 1.0);     // the best
  starts[1].fit = fitted({0.255, 0.54}, {0.01, 0.05}, 1.01);  // the same optimum, within the errors
  starts[2].fit = fitted({0.25, 1.5}, {0.01, 0.2}, 1.08);     // another: XLMIX apart
  // XLMIX is 1.05 from the best, far beyond errors of 0.05 and 0.2, but only 0.05 from start 2.
  starts[3].fit = fitted({0.25, 1.55}, {0.01, 0.2}, 1.05);    // the same other one, cheaper
  starts[4].fit = fitted({0.35, 0.5}, {0.01, 0.05}, 1.2);     // too dear
  // Its cost and its distance in SOR would both qualify; only the missing convergence rules it
  // out.
  starts[5].fit = fitted({0.15, 0.5}, {0.01, 0.05}, 1.02, false);  // not converged
  // This start holds a failure and no fit, so it has no cost to compare.
  starts[6].failure = "the model cannot be run";
  // By cost: start 3 is kept, start 2 is the same optimum as start 3.
  EXPECT_EQ(distinct_optima(starts, 0), (std::vector<std::size_t>{3}));
}

}  // namespace
}  // namespace swctt
