// The field model verified as a numerical method: balances, measured orders
// of convergence, the dispersion-free relation, the Gelhar-Collins push-pull
// curve and the deck model side by side.
#include "field/field_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "api/deck.h"
#include "api/run.h"
#include "check/plug_flow.h"
#include "field/field_beta.h"
#include "support/field_decks.h"

namespace swctt {
namespace {

using test::one_layer;

constexpr double kFt3PerBbl = 5.614583333333333;

// A slug, chase water, a soak and production, at dispersivity `alpha`.
Schedule plain_test(double slug, double chase, double soak, double production, double alpha) {
  Schedule s;
  s.name = "test";
  s.dispersivity = {alpha};
  s.periods.push_back({slug, 300, true, true, {}});
  if (chase > 0) s.periods.push_back({chase, 300, false, false, {}});
  if (soak > 0) s.periods.push_back({soak, 0, false, false, {}});
  s.periods.push_back({production, -300, false, false, {}});
  return s;
}

// The test of the schedule example: preflush, slug, chase, soak, production,
// a stop and production at another rate.
Schedule field_test() {
  Schedule s;
  s.name = "field";
  s.dispersivity = {0.25};
  s.cover_concentration = 40;
  s.periods = {{0.2, 500, false, false, {}}, {0.5, 500, true, true, {}},
               {0.5, 500, false, false, {}}, {5, 0, false, false, {}},
               {1, -600, false, false, {}},  {0.25, 0, false, false, {}},
               {3, -400, false, false, {}}};
  return s;
}

Deck example_deck(const std::string& path) {
  return read_deck_file(std::string(SWCTT_SOURCE_DIR) + "/" + path);
}

double beta_of(const DeckValues& d, const Schedule& s, int cells, double courant = 0.5,
               double step = 0.01) {
  FieldSettings f;
  f.production_step = step;
  f.cells = cells;
  f.courant = courant;
  return *run_field_model(d, s, f).calculated_beta;
}

double order(double coarse, double middle, double fine) {
  return std::log2((coarse - middle) / (middle - fine));
}

TEST(FieldBalance, EveryPeriodClosesToRoundingOfTheInjectedAmount) {
  // What goes in is in place, produced or past the outer face; what A loses
  // by hydrolysis B gains. Fast hydrolysis makes B carry most of it.
  for (const float RATEK : {0.1f, 2.0f}) {
    SCOPED_TRACE("RATEK " + std::to_string(RATEK));
    DeckValues d = example_deck("examples/two_layers.dat").data_sets[0];
    for (LayerInputs& l : d.layers) l.RATEK = RATEK;
    FieldSettings f;
    f.production_step = d.data_set.DT;
    const FieldResult r = run_field_model(d, field_test(), f);
    for (const FieldLayerResult& layer : r.layers) {
      ASSERT_EQ(layer.balances.size(), 7u);
      const FieldBalance& end = layer.balances.back();
      ASSERT_GT(end.injected_A, 0);
      // Before the slug nothing is in the layer.
      EXPECT_EQ(layer.balances[0].in_place_A, 0);
      for (const FieldBalance& b : layer.balances) {
        const double ab = b.in_place_A + b.in_place_B + b.produced_A + b.produced_B + b.outer_A +
                          b.outer_B - b.injected_A;
        const double c = b.in_place_C + b.produced_C + b.outer_C - b.injected_C;
        EXPECT_LE(std::abs(ab), 1e-9 * end.injected_A);
        EXPECT_LE(std::abs(c), 1e-9 * end.injected_C);
      }
      // C at its own concentration: 40 over 0.5 day at the layer's share of 500 bbl/day.
      EXPECT_NEAR(end.injected_C, 40 * 500 * double(layer.inputs.FFLOW) * 0.5 * kFt3PerBbl,
                  1e-9 * end.injected_C);
      // The grid reaches far enough: nothing worth counting leaves at its outer face.
      EXPECT_LT(end.outer_A + end.outer_B + end.outer_C, 1e-9 * end.injected_A);
    }
    // The layers' step amounts add up to the well's, and a stop produces no step.
    double produced = 0;
    for (const FieldLayerResult& layer : r.layers) produced += layer.balances.back().produced_C;
    double summed = 0;
    for (const FieldStep& s : r.response) summed += s.CCQ;
    EXPECT_NEAR(summed, produced, 1e-12 * produced);
    ASSERT_EQ(r.response.size(), 400u);  // 100 steps of 0.01 day, then 300
    EXPECT_NEAR(r.response[99].TIME, 1.0, 1e-12);
    EXPECT_NEAR(r.response[100].TIME, 1.26, 1e-12);  // after the stop of 0.25 day
  }
}

// The Courant number, at most 0.9, at which the transport steps of `cells`
// cells fit the response steps of 0.01 day exactly (one layer, the same rate
// in and out, periods of whole response steps): levels that double the cells
// at this Courant number, or halve it on one grid, differ only by refinement.
double exact_courant(const DeckValues& d, const Schedule& s, int cells) {
  FieldSettings f;
  f.production_step = 0.01;
  f.cells = cells;
  const double moved = 300 * kFt3PerBbl * 0.01 / run_field_model(d, s, f).layers[0].grid.dv;
  return moved / std::ceil(moved / 0.9);
}

TEST(FieldConvergence, CellsAndStepsRefinedTogetherConvergeAtSecondOrder) {
  // The cells doubled and the steps halved together at one Courant number.
  const DeckValues d = one_layer(4, 0.2f, 0.1f);
  const Schedule s = plain_test(0.5, 0.5, 2, 3, 0.25);
  const double courant = exact_courant(d, s, 100);
  double beta[4];
  for (int level = 0; level < 4; ++level) {
    beta[level] = beta_of(d, s, 100 << level, courant);
  }
  const double p1 = order(beta[0], beta[1], beta[2]), p2 = order(beta[1], beta[2], beta[3]);
  RecordProperty("orders", std::to_string(p1) + " " + std::to_string(p2));
  // Second order at least (the BETA, a ratio of means, comes out nearer 2.5).
  for (const double p : {p1, p2}) {
    EXPECT_GT(p, 1.8);
    EXPECT_LT(p, 3.2);
  }
}

TEST(FieldConvergence, TheDefaultResolutionsBetaLiesWithin1e4OfTheRefinedLimit) {
  // 1600 cells lie within a few 1e-6 of the limit (800 and 1600 agree to 1e-5).
  const DeckValues d = example_deck("examples/two_layers.dat").data_sets[0];
  const Schedule s = deck_schedule(d.data_set, "deck");
  FieldSettings f;
  f.production_step = d.data_set.DT;
  const double standard = *run_field_model(d, s, f).calculated_beta;
  const double fine = beta_of(d, s, 800, f.courant), finest = beta_of(d, s, 1600, f.courant);
  RecordProperty("default_error", std::to_string(standard - finest));
  EXPECT_LT(std::abs(fine - finest), 1e-5);
  EXPECT_LT(std::abs(standard - finest), 1e-4);
}

TEST(FieldConvergence, TheStepsOwnErrorShrinksWithTheStepAndTheCell) {
  // On a fixed grid the step's own error is first order in the step, from
  // the limiter's clipping, which also scales with the cell: it is a term in
  // dv dt, second order when both refine.
  const DeckValues d = one_layer(4, 0.2f, 0.1f);
  const Schedule s = plain_test(0.5, 0.5, 2, 3, 0.25);
  const auto slope = [&](int cells) {
    const double nu = exact_courant(d, s, cells);
    const double a = beta_of(d, s, cells, nu), b = beta_of(d, s, cells, nu / 2),
                 c = beta_of(d, s, cells, nu / 4);
    const double p = order(a, b, c);
    RecordProperty("step_order_" + std::to_string(cells), std::to_string(p));
    EXPECT_GT(p, 0.7);
    EXPECT_LT(p, 1.3);
    return a - b;
  };
  const double coarse = slope(200), fine = slope(400);
  RecordProperty("step_slopes", std::to_string(coarse) + " " + std::to_string(fine));
  EXPECT_GT(coarse / fine, 3.0);
  EXPECT_LT(std::abs(coarse), 2e-4);
}

TEST(FieldLimits, DispersionFreeBetaMeetsThePlugFlowRelation) {
  // Without dispersion the calculated BETA is the relation's up to two
  // terms that vanish with the grid and with the response step (each step's
  // amount weighted by the volume at its end shifts both mean volumes by
  // half a step's volume, an error of first order in the step).
  const DeckValues d = one_layer(4, 0.2f, 0.1f);
  PlugFlowTest t;
  t.QINJ = t.QPROD = 300;
  t.TFLOW = 1;
  t.TINJ = 0.2;
  t.TSOAK = 2;
  t.RATEK = 0.1;
  t.BETA = 4 * double(0.2f) / (1 - double(0.2f));
  const double plug = plug_flow_beta(t);
  const Schedule s = plain_test(0.2, 0.8, 2, 3, 0);
  const double coarse = beta_of(d, s, 1600, 0.5, 0.002) - plug;
  const double fine = beta_of(d, s, 1600, 0.5, 0.001) - plug;
  RecordProperty("gaps", std::to_string(coarse) + " " + std::to_string(fine));
  EXPECT_NEAR(coarse / fine, 2.0, 0.1);
  EXPECT_LT(std::abs(2 * fine - coarse), 1e-4);
}

TEST(FieldLimits, ConservativeTracerFollowsGelharCollinsWithinItsOwnError) {
  // A conservative tracer injected for a volume Vi and produced back: at
  // U = produced / injected, c / c0 = erfc((U - 1) / sqrt((16/3)(alpha/R)
  // (2 - (1 - U)^(3/2)))) / 2, the spread of radial injection and withdrawal
  // about the front. It leaves out terms a factor sqrt(alpha / R) smaller
  // (the dispersion's drift of the front, the curvature of the bank), so the
  // difference is of that size and halves when alpha falls fourfold.
  const DeckValues d = one_layer(0, 0, 0);
  const double G = 6.283185307179586 * 10 * double(0.25f);
  const double R = std::sqrt(0.0625 + 2 * 300 * kFt3PerBbl / G);
  double previous = 0;
  for (const double alpha : {0.2, 0.05}) {
    Schedule s;
    s.name = "test";
    s.dispersivity = {alpha};
    s.periods = {{1, 300, false, true, {}}, {2, -300, false, false, {}}};
    FieldSettings f;
    f.production_step = 0.01;
    f.cells = 800;
    const FieldResult r = run_field_model(d, s, f);
    double worst = 0;
    for (double U = 0.5; U < 1.6; U += 0.01) {
      const double one = 1 - U;
      const double spread = (16.0 / 3) * (alpha / R) * (2 - std::sqrt(std::abs(one)) * one);
      const double reference = 0.5 * std::erfc((U - 1) / std::sqrt(spread));
      worst = std::max(worst, std::abs(well_concentrations(r, U)->C / 100 - reference));
    }
    RecordProperty("worst_" + std::to_string(alpha), std::to_string(worst));
    EXPECT_LT(worst, 0.5 * std::sqrt(alpha / R));
    if (previous > 0) {
      EXPECT_GT(previous / worst, 1.6);
      EXPECT_LT(previous / worst, 2.5);
    }
    previous = worst;
  }
}

TEST(FieldSideBySide, DeckModelBetasOnTheKeptDecks) {
  // One rate in, one out, dispersivity XLMIX / 2: the field model's BETA
  // beside the deck model's. The difference is the deck model's cells and
  // step (first order in XLMIX and DT, a few 1e-3 to a few 1e-2 of BETA).
  for (const char* path : {"examples/two_layers.dat", "docs/fit-example-base.dat",
                           "docs/fit-field-base.dat", "tests/e2e/decks/two_data_sets.dat"}) {
    SCOPED_TRACE(path);
    const Deck deck = example_deck(path);
    ResultsCollector collector;
    run_deck_text(deck_text(deck), path, RunSettings{}, collector);
    for (std::size_t i = 0; i < deck.data_sets.size(); ++i) {
      const DeckValues& d = deck.data_sets[i];
      const DataSetResult& cells = collector.data_sets()[i];
      if (cells.refused) continue;
      FieldSettings f;
      f.production_step = d.data_set.DT;
      const FieldResult r = run_field_model(d, deck_schedule(d.data_set, path), f);
      const double difference = *r.calculated_beta - cells.calculated_beta;
      RecordProperty(
          std::string(path) + "_" + std::to_string(i + 1),
          std::to_string(*r.calculated_beta) + " vs " + std::to_string(cells.calculated_beta));
      EXPECT_LT(std::abs(difference), 0.05 * cells.calculated_beta);
    }
  }
}

TEST(FieldResponse, WellConcentrationsOnlyWhileProducing) {
  const DeckValues d = one_layer(4, 0.2f, 0.1f);
  FieldSettings f;
  f.production_step = 0.01;
  const FieldResult r = run_field_model(d, field_test(), f);
  EXPECT_FALSE(well_concentrations(r, -0.5));  // before production
  EXPECT_FALSE(well_concentrations(r, 1.1));   // the stop
  EXPECT_FALSE(well_concentrations(r, 4.26));  // after the test
  ASSERT_TRUE(well_concentrations(r, 0.5));
  // The instant concentration agrees with the step's mean where it varies slowly.
  const FieldStep& s = r.response[49];  // 0.49 .. 0.50 day
  EXPECT_NEAR(well_concentrations(r, 0.495)->C, *s.CCAVE, 1e-3 * *s.CCAVE);
}

TEST(FieldResponse, EachTracerMovesAsIfAloneWhateverTheOthersCarry) {
  // The slug carrying A alone, C alone or both: each tracer's response is
  // the same to the last bit, and one not injected is never produced.
  const DeckValues d = one_layer(4, 0.2f, 0.1f);
  FieldSettings f;
  f.production_step = 0.01;
  const auto run = [&](bool A, bool C) {
    Schedule s = field_test();
    s.periods[1].carries_A = A;
    s.periods[1].carries_C = C;
    return run_field_model(d, s, f);
  };
  const FieldResult both = run(true, true), only_A = run(true, false), only_C = run(false, true);
  ASSERT_EQ(both.response.size(), only_A.response.size());
  for (std::size_t k = 0; k < both.response.size(); ++k) {
    EXPECT_EQ(only_A.response[k].CAQ, both.response[k].CAQ);
    EXPECT_EQ(only_A.response[k].CBQ, both.response[k].CBQ);
    EXPECT_EQ(only_A.response[k].CCQ, 0.0);
    EXPECT_EQ(only_C.response[k].CCQ, both.response[k].CCQ);
    EXPECT_EQ(only_C.response[k].CAQ, 0.0);
    EXPECT_EQ(only_C.response[k].CBQ, 0.0);
  }
  EXPECT_GT(both.response[50].CCQ, 0);
  EXPECT_GT(both.response[50].CBQ, 0);
}

}  // namespace
}  // namespace swctt
