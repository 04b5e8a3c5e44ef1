// The field model around the well, with drift: against the radial model
// without drift, its balances, and the exact geometry of a drifted bank in
// the dispersion-free limit (support/drift_geometry.h, written apart from
// the model).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "api/deck.h"
#include "field/field_model.h"
#include "support/drift_geometry.h"
#include "support/field_decks.h"

namespace swctt {
namespace {

using test::one_layer;

using test::ShiftedBank;

constexpr double kFt3PerBbl = 5.614583333333333;
constexpr double kPi = 3.141592653589793;

SchedulePeriod period(double days, double rate, bool tracers = false, double drift = 0,
                      double direction = 0) {
  SchedulePeriod p;
  p.days = days;
  p.rate = rate;
  p.carries_A = p.carries_C = tracers;
  p.drift = drift;
  p.drift_direction = direction;
  return p;
}

// A slug of A and C, chase water, a shut-in drifting at `drift` ft/day and
// production, at dispersivity `alpha`.
Schedule drifted_test(double drift, double alpha, double production_days) {
  Schedule s;
  s.name = "drift";
  s.dispersivity = {alpha};
  s.has_drift = true;
  s.periods = {period(0.5, 300, true), period(0.5, 300), period(5, 0, false, drift),
               period(production_days, -300)};
  return s;
}

FieldSettings settings(int cells, int sectors, double courant = 0.9) {
  FieldSettings f;
  f.production_step = 0.01;
  f.cells = cells;
  f.sectors = sectors;
  f.courant = courant;
  return f;
}

Deck example_deck(const std::string& path) {
  return read_deck_file(std::string(SWCTT_SOURCE_DIR) + "/" + path);
}

double relative(double a, double b) { return std::abs(a - b) / std::max(std::abs(b), 1e-300); }

TEST(ArealModel, WithoutDriftEveryOneOfItsSectorsIsTheRadialModel) {
  const DeckValues d = example_deck("examples/two_layers.dat").data_sets[0];
  Schedule radial = deck_schedule(d.data_set, "deck");
  radial.cover_concentration = 40;
  Schedule areal = radial;
  areal.has_drift = true;  // a drift of 0 named
  FieldSettings f = settings(200, 6);
  f.production_step = d.data_set.DT;
  f.share_identical_sectors = false;  // every sector run, and the mirror copies made
  f.merge_sectors_after_drift = false;
  const FieldResult a = run_field_model(d, areal, f);
  const FieldResult r = run_field_model(d, radial, f);
  ASSERT_EQ(a.response.size(), r.response.size());
  for (std::size_t k = 0; k < r.response.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_LT(relative(a.response[k].CAQ, r.response[k].CAQ), 1e-9);
    EXPECT_LT(relative(a.response[k].CBQ, r.response[k].CBQ), 1e-9);
    EXPECT_LT(relative(a.response[k].CCQ, r.response[k].CCQ), 1e-9);
  }
  EXPECT_LT(relative(*a.calculated_beta, *r.calculated_beta), 1e-9);
  EXPECT_LT(relative(*a.continued_beta, *r.continued_beta), 1e-9);
}

// What a move lands beyond the grid is counted with the flow through the
// outer face (DriftMove tests the count); the grid is laid out past the
// farthest the drift can carry the bank, so here nothing leaves.
TEST(ArealModel, BalancesCloseInEveryPeriodAndTheGridHoldsTheDriftedBank) {
  const struct {
    int line;
    std::vector<SchedulePeriod> periods;
  } cases[] = {
      {__LINE__,
       {period(0.5, 300, true), period(0.5, 300), period(5, 0, false, 0.5, 30), period(2, -300)}},
      // drift while flowing too, and in two directions: no mirror
      {__LINE__,
       {period(0.5, 300, true, 0.2, 0), period(0.5, 300), period(5, 0, false, 0.5, 75),
        period(2, -300, false, 0.3, 75)}},
      // a drift of 40 ft over the shut-in, far past the bank's radius
      {__LINE__, {period(0.5, 300, true), period(5, 0, false, 8, 0), period(1, -300)}},
  };
  const DeckValues d = one_layer(4, 0.2f, 0.1f);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Schedule s;
    s.name = "balance";
    s.dispersivity = {0.2};
    s.has_drift = true;
    s.periods = c.periods;
    const FieldResult r = run_field_model(d, s, settings(150, 12));
    for (const FieldBalance& b : r.layers[0].balances) {
      const double C = b.produced_C + b.in_place_C + b.outer_C;
      const double AB =
          b.produced_A + b.produced_B + b.in_place_A + b.in_place_B + b.outer_A + b.outer_B;
      EXPECT_NEAR(C, b.injected_C, 1e-9 * b.injected_C);
      EXPECT_NEAR(AB, b.injected_A, 1e-9 * b.injected_A);
    }
    const FieldBalance& end = r.layers[0].balances.back();
    EXPECT_LT(end.outer_C, 1e-9 * end.injected_C);
  }
}

// The bank of the test in the dispersion-free limit, each tracer's own: C's
// annulus between the chase's and the chase and slug's water, A's the same
// water volumes over its retardation, carried by the drift (A at the drift
// over its retardation).
struct Banks {
  ShiftedBank C, A;
  double retardation = 1;
};

Banks exact_banks(const DeckValues& d, double slug_bbl, double chase_bbl, double shift) {
  const LayerInputs& l = d.layers[0];
  const double water = l.H * l.POR * (1 - l.SOR);  // ft3 of water per ft2
  const double R = 1 + double(d.data_set.PARTK) * l.SOR / (1 - l.SOR);
  const auto radius = [&](double bbl, double over) {
    const double RW = d.data_set.RW;
    return std::sqrt(RW * RW + bbl * kFt3PerBbl / over / (kPi * water));
  };
  Banks b;
  b.retardation = R;
  b.C = {radius(chase_bbl, 1), radius(chase_bbl + slug_bbl, 1), shift};
  b.A = {radius(chase_bbl, R), radius(chase_bbl + slug_bbl, R), shift / R};
  return b;
}

// The produced concentration (over the injected) of a bank, averaged over a
// step of produced water from `from` to `to` bbl: the share of the circle
// the well draws in at each volume, by the midpoint rule. For A the well
// draws R bbl of water for each bbl of the bank's own volume.
double exact_step(const DeckValues& d, const ShiftedBank& bank, double over, double from,
                  double to) {
  const LayerInputs& l = d.layers[0];
  const double water = l.H * l.POR * (1 - l.SOR);
  const double RW = d.data_set.RW;
  constexpr int kPoints = 40;
  double sum = 0;
  for (int i = 0; i < kPoints; ++i) {
    const double V = (from + (to - from) * (i + 0.5) / kPoints) / over;
    sum += test::share_of_circle_in_bank(std::sqrt(RW * RW + V * kFt3PerBbl / (kPi * water)), bank);
  }
  return sum / kPoints;
}

// The model's produced concentrations against the exact ones: the L1
// distance over the exact curve's L1, per tracer.
struct CurveErrors {
  double C = 0, A = 0;
};

constexpr double kDispersionFreeDrift = 0.5, kDispersionFreeShutIn = 5;

// The dispersion-free test (R = 1.5, no hydrolysis) on `cells` x `sectors`.
FieldResult dispersion_free_run(int cells, int sectors, bool merge = true) {
  const DeckValues d = one_layer(2, 0.2f, 0);
  const Schedule s = drifted_test(kDispersionFreeDrift, 0, 2.5);
  FieldSettings f = settings(cells, sectors, 1.0);
  f.subdivision = 4;
  f.merge_sectors_after_drift = merge;
  return run_field_model(d, s, f);
}

// The L1 distance of the produced concentrations of `r` from `reference`
// (an exact step's concentration of C and A over the injected, from and to
// bbl produced), over the reference curve's L1.
template <class Reference>
CurveErrors curve_distance(const FieldResult& r, const Reference& reference) {
  double distance_C = 0, size_C = 0, distance_A = 0, size_A = 0;
  double from = 0;
  for (std::size_t k = 0; k < r.response.size(); ++k) {
    const FieldStep& step = r.response[k];
    const double to = from + step.QSTEP;
    const auto [C, A] = reference(k, from, to);
    distance_C += std::abs(*step.CCAVE / 100 - C) * step.QSTEP;
    size_C += C * step.QSTEP;
    distance_A += std::abs(*step.CAAVE / 100 - A) * step.QSTEP;
    size_A += A * step.QSTEP;
    from = to;
  }
  return {distance_C / size_C, distance_A / size_A};
}

CurveErrors exact_distance(const FieldResult& r) {
  const DeckValues d = one_layer(2, 0.2f, 0);
  const Banks banks = exact_banks(d, 150, 150, kDispersionFreeDrift * kDispersionFreeShutIn);
  return curve_distance(r, [&](std::size_t, double from, double to) {
    return std::pair{exact_step(d, banks.C, 1, from, to),
                     exact_step(d, banks.A, banks.retardation, from, to)};
  });
}

CurveErrors dispersion_free_errors(int cells, int sectors) {
  return exact_distance(dispersion_free_run(cells, sectors));
}

TEST(ArealModel, DispersionFreeBankFollowsTheExactGeometryAndConverges) {
  const CurveErrors coarse = dispersion_free_errors(150, 12);
  const CurveErrors middle = dispersion_free_errors(300, 24);
  const CurveErrors fine = dispersion_free_errors(600, 48);
  std::printf("L1 error of C: %.4f %.4f %.4f, of A: %.4f %.4f %.4f\n", coarse.C, middle.C, fine.C,
              coarse.A, middle.A, fine.A);
  EXPECT_LT(fine.C, 0.01);
  EXPECT_LT(fine.A, 0.01);
  EXPECT_LT(middle.C, coarse.C);
  EXPECT_LT(fine.C, middle.C);
  EXPECT_LT(middle.A, coarse.A);
  EXPECT_LT(fine.A, middle.A);
}

// After the last drift each sector moves by the same transport, linear but
// for the advection's limiter, so one sector of their mean levels gives the
// well the same water to within the scheme's own error: the merged run lies
// nearer the run of every sector than that run lies to the exact curve, and
// nearer on a finer grid.
TEST(ArealModel, OneSectorOfTheMeanAfterTheLastDriftChangesLessThanTheGridsError) {
  CurveErrors last{1, 1};
  for (const auto& [cells, sectors] : {std::pair{150, 12}, std::pair{300, 24}}) {
    SCOPED_TRACE(cells);
    const FieldResult merged = dispersion_free_run(cells, sectors, true);
    const FieldResult every = dispersion_free_run(cells, sectors, false);
    ASSERT_EQ(merged.response.size(), every.response.size());
    const CurveErrors between = curve_distance(merged, [&](std::size_t k, double, double) {
      return std::pair{*every.response[k].CCAVE / 100, *every.response[k].CAAVE / 100};
    });
    const CurveErrors exact = exact_distance(every);
    std::printf(
        "merged against every sector: C %.4f A %.4f; every sector against the exact "
        "curve: C %.4f A %.4f\n",
        between.C, between.A, exact.C, exact.A);
    EXPECT_LT(between.C, exact.C);
    EXPECT_LT(between.A, exact.A);
    EXPECT_LT(between.C, last.C);
    EXPECT_LT(between.A, last.A);
    last = between;
    // What the layer holds when the production starts is the same.
    const FieldBalance& a = merged.layers[0].balances[2];
    const FieldBalance& b = every.layers[0].balances[2];
    EXPECT_NEAR(a.in_place_C, b.in_place_C, 1e-12 * b.in_place_C);
    EXPECT_NEAR(a.in_place_A, b.in_place_A, 1e-12 * b.in_place_A);
  }
}

TEST(ArealModel, RecoveryOfTheCoverTracerFallsWithDriftAsTheGeometrySays) {
  const DeckValues d = one_layer(2, 0.2f, 0);
  double last = 2;
  for (const double drift : {0.0, 0.25, 0.5, 1.0}) {
    SCOPED_TRACE(drift);
    // Production of the water injected: the well draws in the disc that held
    // the whole bank before it drifted.
    const Schedule s = drifted_test(drift, 0, 1.0);
    const FieldResult r = run_field_model(d, s, settings(400, 32, 1.0));
    const FieldBalance& end = r.layers[0].balances.back();
    const double recovered = end.produced_C / end.injected_C;
    const Banks banks = exact_banks(d, 150, 150, drift * 5);
    const double rho = std::sqrt(0.25 * 0.25 + 300 * kFt3PerBbl / (kPi * 10 * 0.25 * 0.8));
    const double expected = test::recovery_within(rho, banks.C);
    EXPECT_NEAR(recovered, expected, 0.01);
    EXPECT_LT(recovered, last);
    last = recovered;
  }
}

}  // namespace
}  // namespace swctt
