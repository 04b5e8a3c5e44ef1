// The dispersion-free relation between a layer's BETA and the calculated
// BETA of its test (docs/apparent-beta.md): its closed forms, and swctt's
// runs with the dispersion made small.
#include "check/plug_flow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "check/check_fixture.h"

namespace swctt {
namespace {

using check_testing::OneLayer;

// Worked by hand from the thin-slug relation BETA (T + s/2) / (T + (1 + BETA/2) s).
TEST(ThinSlugBeta, HandValues) {
  EXPECT_DOUBLE_EQ(thin_slug_beta(1.0, 0, 2), 1.0 / 3);  // no soak: BETA / (2 + BETA)
  EXPECT_DOUBLE_EQ(thin_slug_beta(2.0, 0, 5), 0.5);
  EXPECT_DOUBLE_EQ(thin_slug_beta(1.0, 2, 2), 0.6);     // (2 + 1) / (2 + 3)
  EXPECT_NEAR(thin_slug_beta(1.0, 1e9, 2), 1.0, 1e-8);  // a long soak reads BETA
  EXPECT_DOUBLE_EQ(thin_slug_beta(0.0, 3, 2), 0.0);
}

TEST(PlugFlowBeta, SlugFlowTimeIsTheSlugCentresTimeInAndOut) {
  PlugFlowTest t;
  t.QINJ = 100;
  t.QPROD = 200;
  t.TFLOW = 2;
  t.TINJ = 1;
  // In for 2 - 0.5 days; out at twice the rate, in half that.
  EXPECT_DOUBLE_EQ(slug_flow_time(t), 1.5 * 1.5);
}

// For a thin slug and a small rate the general relation is the closed form
// to 1.0E-5 (the largest difference over the grid is printed).
TEST(PlugFlowBeta, ThinSlugAndSmallRateGiveTheClosedForm) {
  double largest = 0;
  for (const double beta : {0.2, 1.0, 3.0}) {
    for (const double T : {0.0, 0.5, 2.0, 10.0, 50.0}) {
      for (const double produced : {0.5, 1.0, 2.0}) {
        PlugFlowTest t;
        t.QINJ = 100;
        t.QPROD = 100 * produced;
        t.TFLOW = 1;
        t.TINJ = 1e-3;
        t.TSOAK = T;
        t.RATEK = 1e-6;
        t.BETA = beta;
        const double difference = plug_flow_beta(t) - thin_slug_beta(beta, T, slug_flow_time(t));
        SCOPED_TRACE(::testing::Message()
                     << "BETA " << beta << ", T " << T << ", QPROD " << t.QPROD);
        EXPECT_LT(std::fabs(difference), 1e-5);
        largest = std::max(largest, std::fabs(difference));
      }
    }
  }
  std::printf("thin slug, small rate: closed form within %.2g of the plug-flow relation\n",
              largest);
}

// A slug of any length at a small rate: each element's volume W enters the
// mean of B with W (T + (1 + BETA/2) c W), so the slug's spread adds
// v = TINJ^2 / (12 (TFLOW - TINJ/2)^2) to the closed form:
// (BETA T + BETA s/2 - (1 + BETA/2) s v) / (T + (1 + BETA/2) s (1 + v)).
TEST(PlugFlowBeta, ALongSlugAtASmallRateGivesTheSpreadClosedForm) {
  for (const double slug : {0.1, 0.5, 1.0}) {
    for (const double T : {0.0, 2.0, 10.0}) {
      PlugFlowTest t;
      t.QINJ = 100;
      t.QPROD = 150;
      t.TFLOW = 1;
      t.TINJ = slug;
      t.TSOAK = T;
      t.RATEK = 1e-7;
      t.BETA = 1.5;
      const double s = slug_flow_time(t), b = t.BETA;
      const double v = slug * slug / (12 * (1 - slug / 2) * (1 - slug / 2));
      const double closed =
          (b * T + b * s / 2 - (1 + b / 2) * s * v) / (T + (1 + b / 2) * s * (1 + v));
      SCOPED_TRACE(::testing::Message() << "TINJ " << slug << ", T " << T);
      EXPECT_NEAR(plug_flow_beta(t), closed, 1e-6);
    }
  }
}

// The hydrolysis weights every element by the ester left of it; without a
// rate the relation does not depend on it, and a faster rate makes B of the
// early flow count more, lowering the calculated BETA.
TEST(PlugFlowBeta, AFasterRateLowersItWithoutASoak) {
  PlugFlowTest t;
  t.QINJ = t.QPROD = 100;
  t.TFLOW = 1;
  t.TINJ = 0.2;
  t.BETA = 1;
  t.RATEK = 1e-9;
  const double slow = plug_flow_beta(t);
  t.RATEK = 1;
  EXPECT_LT(plug_flow_beta(t), slow);
  t.QPROD = 0;
  EXPECT_TRUE(std::isnan(plug_flow_beta(t)));
}

}  // namespace
}  // namespace swctt

namespace swctt {
namespace {

// A test run as periods say. Worked by hand for a thin slug pushed out by
// W = 100 bbl of chase water in a day, BETA = 1 and RATEK small, so that B
// is made at the same rate all the while: A comes back at 100 bbl; B made
// while the chase goes in, at 100 - 50 t after t days of it, comes back at
// 75 on average; B made in a shut-in at 50 (W / (1 + BETA)); B made while
// p bbl are produced, or in a stop at p, at 50 + p / 2, so over the
// production that brings A back at 75 on average. The calculated BETA is 100
// over B's mean, less 1.
TEST(ScheduledPlugFlowBeta, HandValuesOfThinSlugsWithStops) {
  constexpr double kThin = 1e-5;  // days of slug, at 100 bbl/day
  struct Case {
    const char* what;
    std::vector<PlugFlowPeriod> periods;
    double expected;
  };
  const Case cases[] = {
      // (75 + 2 x 50 + 75) / 4 = 62.5, as thin_slug_beta(1, 2, 2).
      {"a shut-in of 2 days",
       {{kThin, 100, true}, {1, 100, false}, {2, 0, false}, {2, -100, false}},
       0.6},
      // (75 + 2 x 50 + 75 + 1 x 75) / 5 = 65.
      {"a stop of a day at 50 bbl",
       {{kThin, 100, true},
        {1, 100, false},
        {2, 0, false},
        {0.5, -100, false},
        {1, 0, false},
        {1.5, -100, false}},
       100 / 65.0 - 1},
      // Production at 50 bbl/day, carried on past the schedule's end: two
      // days of it; (75 + 2 x 50 + 2 x 75) / 5 = 65.
      {"a slower production, cut short",
       {{kThin, 100, true}, {1, 100, false}, {2, 0, false}, {0.5, -50, false}},
       100 / 65.0 - 1},
      // No chase: the slug stays at the well, and A and B come back at once.
      {"no chase", {{kThin, 100, true}, {2, 0, false}, {2, -100, false}}, 1.0},
      // Water injected after production began: the relation of one push and one pull fails.
      {"injection after production",
       {{kThin, 100, true}, {1, 100, false}, {1, -100, false}, {1, 100, false}, {2, -100, false}},
       std::nan("")},
      {"no slug", {{1, 100, false}, {2, 0, false}, {2, -100, false}}, std::nan("")},
  };
  for (const Case& c : cases) {
    const double beta = scheduled_plug_flow_beta(c.periods, 1e-6, 1.0);
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(beta)) << c.what << ": " << beta;
    } else {
      EXPECT_NEAR(beta, c.expected, 1e-4) << c.what;
    }
  }
}

// With one rate in and one out it is the deck's relation, for thick slugs and
// fast reactions too.
TEST(ScheduledPlugFlowBeta, OneRateInAndOutIsTheDecksRelation) {
  for (const double rate : {0.01, 0.1, 0.5}) {
    for (const double QPROD : {100.0, 250.0}) {
      PlugFlowTest t;
      t.QINJ = 100;
      t.QPROD = QPROD;
      t.TFLOW = 1.5;
      t.TINJ = 0.5;
      t.TSOAK = 3;
      t.RATEK = rate;
      t.BETA = 1.5;
      const std::vector<PlugFlowPeriod> periods{
          {0.5, 100, true}, {1, 100, false}, {3, 0, false}, {2, -QPROD, false}};
      EXPECT_NEAR(scheduled_plug_flow_beta(periods, rate, 1.5), plug_flow_beta(t), 1e-9)
          << rate << " " << QPROD;
    }
  }
}

// What is left of the ester when production begins: e^(-RATEK t / (1 +
// BETA)) over the slug; for a slug of L days ending T days before
// production, (e^(-mu T) - e^(-mu (T + L))) / (mu L).
TEST(ScheduledPlugFlowBeta, EsterLeftAtProduction) {
  const double mu = 0.5 / 2;  // RATEK 0.5, BETA 1
  const std::vector<PlugFlowPeriod> periods{
      {1, 100, true}, {0.5, 100, false}, {4, 0, false}, {2, -100, false}};
  EXPECT_NEAR(ester_left_at_production(periods, 0.5, 1),
              (std::exp(-mu * 4.5) - std::exp(-mu * 5.5)) / mu, 1e-12);
  EXPECT_TRUE(std::isnan(ester_left_at_production({{1, 100, false}, {1, -100, false}}, 0.5, 1)));
}

// swctt's BETA with the dispersion made small: a thin slug (2 % of the
// injection) at a small rate, XLMIX and DT each refined twice by the
// convergence study and extrapolated, against the plug-flow relation for the
// same test, which is the model's limit without dispersion. Over soaks of 0
// to 10 flow times and production at one and two times the injection rate
// the observed orders come out between 0.9 and 1.22, the extrapolated BETA
// within 1.3E-3 of the relation (the continued BETA within 8E-4), and the
// estimated discretisation error of the deck's BETA (0.02 to 0.05) within
// 5.4 % of its error against the relation; the bounds below leave room
// above those figures.
TEST(PlugFlowBeta, SwcttRunsWithTheDispersionMadeSmallApproachIt) {
  double largest = 0, largest_share = 0;
  for (const double produced : {1.0, 2.0}) {
    for (const double T : {0.0, 0.5, 2.0, 10.0}) {
      SCOPED_TRACE(::testing::Message() << "QPROD / QINJ " << produced << ", TSOAK " << T);
      OneLayer v;
      v.RW = 1.5;
      v.QPTOT = 100 * produced;
      v.DT = 0.01;
      v.TINJ = 0.02;
      v.TSOAK = T;
      v.TPROD = produced == 1 ? 2.49 : 1.24;  // at most 1000 steps of DT / 4
      v.CINJ = 1000;
      v.XLMIX = 0.2;  // / 4: a front near cell 190
      v.RATEK = 0.001;
      const CheckOutcome outcome = check_testing::check_text(check_testing::deck(v), true, 4);
      ASSERT_EQ(outcome.data_sets.size(), 1u);
      ASSERT_TRUE(outcome.data_sets[0].convergence);
      const Convergence& c = *outcome.data_sets[0].convergence;
      PlugFlowTest t;
      t.QINJ = v.QITOT;
      t.QPROD = v.QPTOT;
      t.TFLOW = v.TFLOW;
      t.TINJ = v.TINJ;
      t.TSOAK = T;
      t.RATEK = v.RATEK;
      t.BETA = v.PARTK * v.SOR / (1 - v.SOR);
      const double plug = plug_flow_beta(t);
      for (const BetaConvergence* b : {&c.calculated, &c.continued}) {
        for (const RefinementEstimate* e : {&b->xlmix, &b->dt}) {
          ASSERT_TRUE(e->order);
          EXPECT_NEAR(*e->order, 1, 0.3);
        }
        ASSERT_TRUE(b->extrapolated && b->error);
        EXPECT_NEAR(*b->extrapolated, plug, 2e-3);
        const double deck = *b->extrapolated + *b->error;  // the deck's own BETA
        EXPECT_NEAR(*b->error, deck - plug, 0.1 * std::fabs(deck - plug));
        largest = std::max(largest, std::fabs(*b->extrapolated - plug));
        largest_share = std::max(largest_share, std::fabs(*b->error / (deck - plug) - 1));
      }
    }
  }
  std::printf(
      "dispersion made small: extrapolated BETA within %.2g of the plug-flow relation; "
      "estimated errors within %.2g %% of the actual\n",
      largest, 100 * largest_share);
}

}  // namespace
}  // namespace swctt

namespace swctt {
namespace {

// The same study at practical rates: a slug of 10 % of the injection,
// RATEK of 0.05 to 0.2 /day, soaks of 0.5 to 10 days, production at one and
// two times the injection rate. The relation stays the dispersion-free
// limit; the figures printed are those the guide quotes.
TEST(PlugFlowBeta, AtPracticalRatesTheStudyEstimatesTheDispersionsEffect) {
  double nearest = 1e9, farthest = 0, least_ratio = 1e9, largest_ratio = 0;
  for (const double produced : {1.0, 2.0}) {
    for (const double ratek : {0.05, 0.1, 0.2}) {
      for (const double T : {0.5, 2.0, 10.0}) {
        SCOPED_TRACE(::testing::Message()
                     << "QPROD / QINJ " << produced << ", RATEK " << ratek << ", TSOAK " << T);
        OneLayer v;
        v.RW = 1.5;
        v.QPTOT = 100 * produced;
        v.DT = 0.01;
        v.TINJ = 0.1;
        v.TSOAK = T;
        v.TPROD = produced == 1 ? 2.49 : 1.24;
        v.CINJ = 1000;
        v.XLMIX = 0.2;
        v.RATEK = ratek;
        const CheckOutcome outcome = check_testing::check_text(check_testing::deck(v), true, 4);
        ASSERT_EQ(outcome.data_sets.size(), 1u);
        ASSERT_TRUE(outcome.data_sets[0].convergence);
        const BetaConvergence& b = outcome.data_sets[0].convergence->calculated;
        PlugFlowTest t;
        t.QINJ = v.QITOT;
        t.QPROD = v.QPTOT;
        t.TFLOW = v.TFLOW;
        t.TINJ = v.TINJ;
        t.TSOAK = T;
        t.RATEK = v.RATEK;
        t.BETA = v.PARTK * v.SOR / (1 - v.SOR);
        const double plug = plug_flow_beta(t);
        ASSERT_TRUE(b.extrapolated && b.error);
        const double deck = *b.extrapolated + *b.error;
        const double distance = std::fabs(*b.extrapolated - plug);
        const double ratio = *b.error / (deck - plug);
        EXPECT_LT(distance, 1e-2);
        EXPECT_NEAR(ratio, 1, 0.25);
        nearest = std::min(nearest, distance);
        farthest = std::max(farthest, distance);
        least_ratio = std::min(least_ratio, ratio);
        largest_ratio = std::max(largest_ratio, ratio);
      }
    }
  }
  std::printf(
      "practical rates: extrapolated BETA %.2g to %.2g from the dispersion-free relation; "
      "estimated over actual distance %.3g to %.3g\n",
      nearest, farthest, least_ratio, largest_ratio);
}

}  // namespace
}  // namespace swctt
