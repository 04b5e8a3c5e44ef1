// A design run by the field model through a schedule: the periods' days and
// rates as plan values, the totals and samples the schedule gives, what the
// deck's own values become, and the precision against rules worked out for
// it: the deck's own test as a schedule, a longer shut-in, a drift freed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "design/design.h"
#include "design/design_files.h"
#include "design/design_html.h"
#include "design/design_text.h"
#include "field/field_test.h"
#include "fit/data/schedule_volumes.h"
#include "parallel/thread_count.h"
#include "parallel/thread_pool.h"
#include "state/error.h"
#include "support/field_decks.h"
#include "support/usage_error.h"

namespace swctt {
namespace {

// Slug and chase at 500 bbl/day, a shut-in, a day at 600 bbl/day, a stop,
// three days at 400 bbl/day: 500 bbl injected, 1800 bbl produced, 10.25 days.
constexpr const char* kStoppedTest = R"(periods:
  - {days: 0.5, rate: 500, tracers: [A, C]}
  - {days: 0.5, rate: 500}
  - {days: 5, rate: 0}
  - {days: 1, rate: -600}
  - {days: 0.25, rate: 0}
  - {days: 3, rate: -400}
)";

// The same test with the shut-in's drift, around the well.
constexpr const char* kDriftedTest = R"(periods:
  - {days: 0.5, rate: 500, tracers: [A, C]}
  - {days: 0.5, rate: 500}
  - {days: 5, rate: 0, drift: 0.5}
  - {days: 3, rate: -500}
)";

// The one-layer test deck (SOR 0.2, PARTK 4, RATEK 0.1/day) with a test of
// its own: a half-day slug and a half-day chase at 500 bbl/day, 5 days shut
// in, 3 days of production at 500 bbl/day.
DeckValues one_layer_test() {
  DeckValues deck = test::one_layer(4, 0.2f, 0.1f);
  deck.data_set.QITOT = deck.data_set.QPTOT = 500;
  deck.data_set.TINJ = 0.5f;
  deck.data_set.TFLOW = 1;
  deck.data_set.TSOAK = 5;
  deck.data_set.TPROD = 3;
  deck.data_set.NPRINT = 10;
  return deck;
}

// That deck run by the field model through `yaml`, at `settings`.
DeckValues field_plan(const char* yaml, FieldSettings settings = {}) {
  DeckValues deck = one_layer_test();
  auto test = std::make_shared<FieldTest>();
  test->schedule = parse_schedule(yaml, "test.yaml");
  test->settings = settings;
  deck.field = std::move(test);
  return deck;
}

// A coarse grid around the well: the inequalities and the threads below do
// not depend on the resolution, and it keeps an areal run to milliseconds.
FieldSettings coarse_areal() {
  FieldSettings s;
  s.cells = 60;
  s.sectors = 8;
  s.subdivision = 2;
  return s;
}

DesignOptions options_for(const char* free = "SOR,RATEK") {
  DesignOptions options;
  options.deck = "plan.dat";
  options.free = free;
  options.check = 0;
  return options;
}

using test::usage_error;

TEST(PeriodPlanValues, DaysAndRatesOfAPeriodCountedFromOne) {
  struct Case {
    int line;
    std::string text;
    PlanValue value;
    std::size_t period;
    std::vector<double> values;
    std::string name;
  };
  const Case cases[] = {
      {__LINE__, "DAYS3=1:5:2", PlanValue::kPeriodDays, 3, {1, 3, 5}, "DAYS3"},
      {__LINE__, "days12=0.25:0.5:0.25", PlanValue::kPeriodDays, 12, {0.25, 0.5}, "DAYS12"},
      // A production rate is negative, as the schedule has it; not rounded to a real.
      {__LINE__, "RATE6=-800:-400:200", PlanValue::kPeriodRate, 6, {-800, -600, -400}, "RATE6"},
      {__LINE__, "RATE1=100.1:100.1:1", PlanValue::kPeriodRate, 1, {100.1}, "RATE1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line << ": " << c.text);
    const DesignAxis axis = parse_vary(c.text);
    EXPECT_EQ(axis.value, c.value);
    EXPECT_EQ(axis.period, c.period);
    EXPECT_EQ(axis.values, c.values);
    EXPECT_EQ(axis_name(axis), c.name);
  }
  // DAYS3 and DAYS4 are two values; DAYS3 twice is one.
  EXPECT_EQ(usage_error([] {
              check_axes({parse_vary("DAYS3=1:2:1"), parse_vary("DAYS4=1:2:1")});
            }),
            "");
  EXPECT_EQ(usage_error([] {
              check_axes({parse_vary("DAYS3=1:2:1"), parse_vary("DAYS3=3:4:1")});
            }),
            "--vary: DAYS3 is varied twice");
}

TEST(PeriodPlanValues, RefusedWhereThePlanHasNoSuchPeriodOrItWouldChangeItsKind) {
  Design field;
  field.deck = field_plan(kStoppedTest);
  const Design deck{test::one_layer(4, 0.2f, 0.1f), {}};
  struct Case {
    int line;
    std::string text;
    bool with_schedule;
    std::string message;  ///< empty: accepted
  };
  const Case cases[] = {
      {__LINE__, "DAYS3=1:9:1", true, ""},
      {__LINE__, "RATE4=-900:-300:300", true, ""},
      {__LINE__, "RATE1=100:900:400", true, ""},
      {__LINE__, "SAMPLES=20:80:30", true, ""},
      {__LINE__, "DAYS0=1:2:1", true, "--vary: 'DAYS0' is not a value of the plan"},
      {__LINE__, "DAYS=1:2:1", true, "--vary: 'DAYS' is not a value of the plan"},
      {__LINE__, "DAYS2=0:2:1", true, "DAYS2 must be > 0"},
      {__LINE__, "DAYS2=-1:2:1", true, "DAYS2 must be > 0"},
      {__LINE__, "DAYS7=1:2:1", true, "--vary: DAYS7: the schedule 'test.yaml' has 6 periods"},
      {__LINE__, "RATE3=100:200:100", true, "period 3 is a shut-in: its rate stays 0"},
      {__LINE__, "RATE2=-100:100:100", true, "period 2 injects: its rate must stay positive"},
      {__LINE__, "RATE4=0:300:300", true, "period 4 produces: its rate must stay negative"},
      {__LINE__, "TSOAK=1:3:1", true,
       "--vary: TSOAK is the deck's, which the schedule replaces: vary a period's length (DAYSn, "
       "days) or rate (RATEn, bbl/day)"},
      {__LINE__, "QPTOT=100:300:100", true, "QPTOT is the deck's, which the schedule replaces"},
      {__LINE__, "DAYS3=1:2:1", false, "--vary: DAYS3 is a period of a schedule: give --schedule"},
      {__LINE__, "DRIFT=0:1:0.5", true, ""},
      {__LINE__, "DRIFT=-1:1:1", true, "DRIFT must be >= 0"},
      {__LINE__, "DRIFT=0:1:0.5", false,
       "--vary: DRIFT is the field model's drift: give --schedule"},
      {__LINE__, "TSOAK=1:3:1", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line << ": " << c.text);
    const std::string message = usage_error(
        [&] { check_axes_fit_plan(c.with_schedule ? field : deck, {parse_vary(c.text)}); });
    if (c.message.empty()) {
      EXPECT_EQ(message, "");
    } else {
      EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
  }
}

TEST(PeriodPlanValues, ADriftIsTheShutInsAndNotOfADriftTheFitTakesAsUnknown) {
  Design unstopped;
  unstopped.deck = field_plan(R"(periods:
  - {days: 0.5, rate: 500, tracers: [A, C]}
  - {days: 3, rate: -500}
)");
  EXPECT_NE(usage_error([&] {
              check_axes_fit_plan(unstopped, {parse_vary("DRIFT=0:1:1")});
            }).find("--vary: DRIFT: the drift is the shut-in's: schedule test.yaml has no shut-in"),
            std::string::npos);
  DesignOptions free = options_for("SOR,DRIFT");
  free.vary = {"DRIFT=0:1:1"};
  EXPECT_NE(usage_error([&] {
              design_request(field_plan(kDriftedTest), free);
            }).find("--vary: DRIFT: the drift is fitted ('DRIFT' is free)"),
            std::string::npos);
  DesignOptions uncertain = options_for();
  uncertain.vary = {"DRIFT=0:1:1"};
  uncertain.uncertain = "DRIFT=0.5:0.1";
  EXPECT_NE(usage_error([&] {
              design_request(field_plan(kDriftedTest), uncertain);
            }).find("--vary: DRIFT: the drift is uncertain"),
            std::string::npos);
  Design design;
  design.deck = field_plan(kStoppedTest);
  set_plan_value(PlanValue::kDrift, 0.75, design);
  EXPECT_EQ(plan_value(PlanValue::kDrift, design), 0.75);
  EXPECT_TRUE(design.deck.field->schedule.has_drift);
  EXPECT_EQ(design.deck.field->schedule.periods[4].drift, 0.75) << "the stop is a shut-in too";
}

TEST(PeriodPlanValues, ADesignChangesItsOwnCopyOfTheSchedule) {
  Design plan;
  plan.deck = field_plan(kStoppedTest);
  const std::vector<DesignAxis> axes{parse_vary("DAYS3=2:8:6"), parse_vary("RATE6=-300:-300:1")};
  const Design design = grid_design(plan, axes, {8, -300});
  EXPECT_EQ(design.deck.field->schedule.periods[2].days, 8);
  EXPECT_EQ(design.deck.field->schedule.periods[5].rate, -300);
  // The plan and every other design of a grid share the plan's schedule: a
  // design written into it would change them all.
  EXPECT_EQ(plan.deck.field->schedule.periods[2].days, 5);
  EXPECT_EQ(plan.deck.field->schedule.periods[5].rate, -400);
}

TEST(FieldDesignTotals, InjectedDaysAndSamplesFromThePeriods) {
  Design design;
  design.deck = field_plan(kStoppedTest);
  design.sampling.every = 100;
  // The deck's own values (500 bbl/day for 1 day, 9 days, 1500 bbl) are not the test's.
  const DesignTotals totals = design_totals(design);
  EXPECT_EQ(totals.injected, 500);  // 500 x (0.5 + 0.5)
  EXPECT_EQ(totals.days, 10.25);    // 0.5 + 0.5 + 5 + 1 + 0.25 + 3
  EXPECT_EQ(totals.samples, 18u);   // 600 + 400 x 3 = 1800 bbl
  EXPECT_EQ(planned_production(design.deck), 1800);
  Design longer = grid_design(design, {parse_vary("DAYS6=4:4:1")}, {4});
  EXPECT_EQ(design_totals(longer).days, 11.25);
  EXPECT_EQ(design_totals(longer).samples, 22u);
}

TEST(FieldDesignSampling, SamplesStandWhereTheSchedulesProductionPutsThem) {
  // 18 samples of 100 bbl: the first six in the day at 600 bbl/day, the
  // rest after the stop at 400 bbl/day. A sample at volume V was taken, on
  // the production clock, at V / 600 days, or 1.25 + (V - 600) / 400 after
  // the stop: the time at which the fit would place it, and where the
  // field model's well gives its concentration.
  DesignOptions options = options_for();
  options.sample_every = 100;
  const DesignRequest request = design_request(field_plan(kStoppedTest), options);
  ThreadPool pool(1);
  const DesignOutcome outcome = run_design(request, pool);
  ASSERT_TRUE(outcome.chosen);
  const DesignEvaluation& e = *outcome.chosen;
  ASSERT_EQ(e.samples.points.size(), 18u);
  const FieldResult field =
      run_field_model(e.design.deck, e.design.deck.field->schedule, field_settings(e.design.deck));
  const ProducedVolumes produced = schedule_volumes(e.design.deck.field->schedule);
  double peak_a = 0;
  for (const FieldStep& s : field.response) peak_a = std::max(peak_a, s.CAAVE.value_or(0));
  for (std::size_t i = 0; i < e.samples.points.size(); ++i) {
    const MeasuredPoint& p = e.samples.points[i];
    SCOPED_TRACE(::testing::Message() << "sample " << i << " at " << p.volume << " bbl");
    EXPECT_DOUBLE_EQ(p.volume, 50 + 100.0 * static_cast<double>(i));
    const double time = p.volume <= 600 ? p.volume / 600 : 1.25 + (p.volume - 600) / 400;
    EXPECT_NEAR(produced.at(time), p.volume, 1e-9);
    const std::optional<WellConcentrations> well = well_concentrations(field, time);
    ASSERT_TRUE(well);
    // The sample is the curve through the steps' means (0.01 day each), the
    // well's value an instant's: they differ by the curve's bend over a step.
    EXPECT_NEAR(*p.a, well->A, 0.002 * peak_a);
  }
}

TEST(FieldDesign, TheHtmlPageShowsTheSchedulesPeriodsNotTheDecksPhases) {
  DesignOptions options = options_for();
  ThreadPool pool(1);
  const std::string page =
      design_html(run_design(design_request(field_plan(kStoppedTest), options), pool));
  EXPECT_NE(page.find("Schedule &apos;test.yaml&apos; (the field model&apos;s)"), std::string::npos)
      << page;
  EXPECT_EQ(page.find("QITOT (bbl/day)"), std::string::npos);
  EXPECT_EQ(page.find("injection of the tracer slug"), std::string::npos);
  // The stop: period 5, from day 7 to 7.25, nothing produced.
  EXPECT_NE(page.find("drift (ft/day)"), std::string::npos);
  EXPECT_NE(page.find("7.25"), std::string::npos);
  EXPECT_NE(page.find("field model: the schedule"), std::string::npos) << "the note in the text";
}

TEST(FieldDesign, TheDecksOwnValuesAndTheFieldModelsAreRefusedWhereTheyDoNotApply) {
  const DeckValues deck = test::one_layer(4, 0.2f, 0.1f);
  struct Case {
    int line;
    bool with_schedule;
    std::string free, uncertain, vary, message;
  };
  const Case cases[] = {
      {__LINE__, true, "SOR,RATEK", "", "TPROD=1:3:1", "TPROD is the deck's"},
      {__LINE__, false, "SOR,DRIFT", "", "", "'DRIFT' is the field model's drift: give a schedule"},
      {__LINE__, false, "SOR,RATEK", "DRIFT=0.5:0.1", "", "the drift is the field model's"},
      {__LINE__, true, "SOR,DRIFT", "DRIFT=0.5:0.1", "", "the drift is fitted ('DRIFT' is free)"},
      {__LINE__, true, "SOR,RATEK", "DRIFT=-1:0.1", "", "DRIFT's mean must be >= 0"},
      {__LINE__, true, "SOR,RATEK", "XLMIX=0.5:0.1", "", "of PARTK and DRIFT only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line);
    DesignOptions options = options_for(c.free.c_str());
    if (!c.uncertain.empty()) options.uncertain = c.uncertain;
    if (!c.vary.empty()) options.vary = {c.vary};
    const std::string message = usage_error(
        [&] { design_request(c.with_schedule ? field_plan(kStoppedTest) : deck, options); });
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

TEST(FieldDesign, TheDecksOwnTestAsAScheduleGivesTheDeckModelsPrecision) {
  // The same test by both models: the field model's dispersivity XLMIX / 2
  // stands for the deck model's mixing cells, which disperse nearly but not
  // exactly so (the two BETAs of the example decks lie about 1e-3 apart) and
  // add their step's error. The predicted errors are ratios of the curves'
  // slopes to the noise, both a few times that apart: 5 %.
  const DeckValues deck = one_layer_test();
  const DeckValues field = with_schedule(deck, deck_schedule(deck.data_set, "deck.yaml"));
  ThreadPool pool(2);
  const DesignOptions options = options_for();
  const DesignOutcome by_deck = run_design(design_request(deck, options), pool);
  const DesignOutcome by_field = run_design(design_request(field, options), pool);
  ASSERT_TRUE(determines_sor(by_deck));
  ASSERT_TRUE(determines_sor(by_field));
  EXPECT_FALSE(by_deck.request.schedule_name);
  EXPECT_EQ(by_field.request.schedule_name, "deck.yaml");
  const double deck_error = by_deck.chosen->prediction.sor_error();
  EXPECT_NEAR(by_field.chosen->prediction.sor_error() / deck_error, 1, 0.05)
      << "deck model " << deck_error << ", field model " << by_field.chosen->prediction.sor_error();
  // The same samples: 100 over the 1500 bbl of the deck's production.
  EXPECT_EQ(by_field.chosen->samples.points.size(), 100u);
  EXPECT_DOUBLE_EQ(by_field.chosen->samples.points.back().volume, 1492.5);
}

TEST(FieldDesign, ALongerShutInHydrolysesMoreAndTheBestDesignIsTheGridsLeast) {
  // The ester hydrolyses while the slug flows as well as in the shut-in; the
  // longer the shut-in, the smaller the share of B formed on the way, and
  // the nearer the simple reading comes to the truth. SOR's error falls
  // from a short shut-in, where little B sets A's lag apart, up to a point.
  DesignOptions options = options_for();
  options.vary = {"DAYS3=0.5:12.5:3"};
  options.limits = {"DAYS=15"};  // 5.25 + DAYS3: 12.5 days is beyond
  ThreadPool pool(3);
  const DesignOutcome outcome = run_design(design_request(field_plan(kStoppedTest), options), pool);
  ASSERT_TRUE(outcome.grid);
  const std::vector<GridDesign>& designs = outcome.grid->designs;
  ASSERT_EQ(designs.size(), 5u);
  for (std::size_t i = 0; i < designs.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "DAYS3 " << designs[i].values[0]);
    ASSERT_TRUE(designs[i].evaluated) << designs[i].failure;
    EXPECT_LT(designs[i].simple.sor_bias, 0) << "the simple reading misses low";
    if (i > 0) {
      EXPECT_GT(designs[i].simple.sor_bias, designs[i - 1].simple.sor_bias);
    }
    EXPECT_EQ(designs[i].within_limits, designs[i].values[0] < 12);
  }
  EXPECT_LT(designs[1].prediction.sor_error(), designs[0].prediction.sor_error());
  std::size_t least = 0;
  for (std::size_t i = 1; i < designs.size(); ++i) {
    if (designs[i].within_limits &&
        designs[i].prediction.sor_error() < designs[least].prediction.sor_error())
      least = i;
  }
  ASSERT_TRUE(outcome.grid->best);
  EXPECT_EQ(*outcome.grid->best, least);
  EXPECT_EQ(outcome.chosen->design.deck.field->schedule.periods[2].days, designs[least].values[0]);
  EXPECT_EQ(outcome.chosen->prediction.sor_error(), designs[least].prediction.sor_error());
  // The table's designs by their periods, the varied shut-in's days among them.
  const std::string csv = design_csv(outcome);
  EXPECT_EQ(csv.rfind("DAYS1,RATE1,DRIFT1,DAYS2,RATE2,DRIFT2,DAYS3,RATE3,DRIFT3,DAYS4,RATE4,"
                      "DRIFT4,DAYS5,RATE5,DRIFT5,DAYS6,RATE6,DRIFT6,sample_every_bbl,",
                      0),
            0u)
      << csv;
  EXPECT_NE(csv.find("\n0.5,500,0,0.5,500,0,9.5,0,0,1,-600,0,0.25,0,0,3,-400,0,"),
            std::string::npos)
      << csv;
}

TEST(FieldDesign, AnUnknownDriftCannotMakeSorsErrorSmaller) {
  // Freeing a value adds a column to the Jacobian: the error of SOR is then
  // the inverse of a Schur complement of J^T J, never smaller than with the
  // value known. A drift known to a distribution adds its share in
  // quadrature to the noise's.
  const DeckValues plan = field_plan(kDriftedTest, coarse_areal());
  ThreadPool pool(2);
  const DesignOutcome known = run_design(design_request(plan, options_for()), pool);
  const DesignOutcome fitted =
      run_design(design_request(plan, options_for("SOR,RATEK,DRIFT")), pool);
  DesignOptions uncertain_options = options_for();
  uncertain_options.uncertain = "DRIFT=0.5:0.25";
  const DesignOutcome uncertain = run_design(design_request(plan, uncertain_options), pool);
  ASSERT_TRUE(determines_sor(known));
  ASSERT_TRUE(determines_sor(fitted));
  ASSERT_TRUE(determines_sor(uncertain));
  const double error = known.chosen->prediction.sor_error();
  EXPECT_GE(fitted.chosen->prediction.sor_error(), error * (1 - 1e-9));
  EXPECT_EQ(fitted.chosen->prediction.values[2].name, "DRIFT");
  EXPECT_GT(fitted.chosen->prediction.values[2].standard_error, 0);
  for (const PredictedValue& v : uncertain.chosen->prediction.values) {
    SCOPED_TRACE(v.name);
    EXPECT_GE(v.standard_error, v.noise_error);
    EXPECT_NEAR(v.standard_error * v.standard_error,
                v.noise_error * v.noise_error + v.drift_error * v.drift_error,
                1e-12 * v.standard_error * v.standard_error);
    EXPECT_EQ(v.partk_error, 0);
  }
  EXPECT_TRUE(design_warnings(uncertain).empty());
  // About no drift the response is even in it: its first-order share is
  // nothing, and the design says the share is understated.
  DesignOptions about_none = options_for();
  about_none.uncertain = "DRIFT=0:0.3";
  const std::vector<std::string> warnings =
      design_warnings(run_design(design_request(plan, about_none), pool));
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("the drift's mean (0 ft/day) is below its SD (0.3)"),
            std::string::npos)
      << warnings[0];
  // The drift held at its mean leaves the noise's share as it was.
  EXPECT_NEAR(uncertain.chosen->prediction.values[0].noise_error, error, 1e-12);
  EXPECT_GT(uncertain.chosen->prediction.values[1].drift_error, 0);
}

TEST(FieldDesign, OverAGridOfDriftsTheBestDesignHoldsForEveryDrift) {
  // The drift is the reservoir's: a shut-in is as good as its error at the
  // drift that hurts it most, and the best shut-in is the one whose worst
  // error is least, reported at that drift.
  DesignOptions options = options_for();
  options.vary = {"DAYS3=1:7:3", "DRIFT=0:1:0.5"};
  ThreadPool pool(3);
  const DesignOutcome outcome =
      run_design(design_request(field_plan(kDriftedTest, coarse_areal()), options), pool);
  ASSERT_TRUE(outcome.grid);
  const std::vector<GridDesign>& designs = outcome.grid->designs;
  ASSERT_EQ(designs.size(), 9u);
  std::size_t best = 0;
  double least = 0;
  for (std::size_t row = 0; row < 3; ++row) {
    std::size_t worst = 3 * row;
    for (std::size_t i = 3 * row; i < 3 * row + 3; ++i) {
      ASSERT_TRUE(std::isfinite(designs[i].prediction.sor_error())) << i;
      if (designs[i].prediction.sor_error() > designs[worst].prediction.sor_error()) worst = i;
    }
    if (row == 0 || designs[worst].prediction.sor_error() < least) {
      best = worst;
      least = designs[worst].prediction.sor_error();
    }
  }
  ASSERT_TRUE(outcome.grid->best);
  EXPECT_EQ(*outcome.grid->best, best);
  EXPECT_EQ(field_drift(outcome.chosen->design.deck), designs[best].values[1]);
  // Not the least error of the grid, which a drift of no harm gives.
  std::size_t least_of_all = 0;
  for (std::size_t i = 1; i < designs.size(); ++i) {
    if (designs[i].prediction.sor_error() < designs[least_of_all].prediction.sor_error())
      least_of_all = i;
  }
  EXPECT_NE(least_of_all, best);
  for (const std::string& w : design_warnings(outcome)) {
    EXPECT_EQ(w.find("DRIFT ="), std::string::npos) << "the drift is no edge to widen: " << w;
  }
}

TEST(FieldDesign, TheSameOutcomeOnOneThreadAndOnMany) {
  // Around the well: a grid with the drift free (the chosen design's
  // derivatives side by side), and simulated tests that draw their drifts;
  // on a grid coarser still, as the threads do not care.
  const auto outcome_json = [](unsigned threads, const char* free, bool uncertain) {
    DesignOptions options = options_for(free);
    options.vary = {"DAYS3=3:5:2"};
    options.samples = 40;
    if (uncertain) {
      options.uncertain = "DRIFT=0.5:0.2";
      options.check = 2;
      options.seed = 5;
    }
    FieldSettings settings = coarse_areal();
    settings.cells = 30;
    settings.sectors = 4;
    ThreadPool pool(threads);
    return design_json(
               run_design(design_request(field_plan(kDriftedTest, settings), options), pool))
        .dump();
  };
  for (const bool uncertain : {false, true}) {
    SCOPED_TRACE(uncertain ? "the drift uncertain" : "the drift free");
    const char* free = uncertain ? "SOR,RATEK" : "SOR,RATEK,DRIFT";
    const std::string one = outcome_json(1, free, uncertain);
    EXPECT_NE(one.find("\"model\":\"field\""), std::string::npos);
    EXPECT_NE(one.find(uncertain ? "\"draws\":2" : "\"check\":null"), std::string::npos);
    EXPECT_EQ(outcome_json(3, free, uncertain), one);
  }
}

TEST(FieldDesignCheck, PredictedErrorMatchesTheSpreadOfSimulatedFits) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a hundred fits by the field model: run in the release tree";
#endif
  DesignOptions options = options_for();
  options.samples = 60;
  options.check = 100;
  options.seed = 3;
  ThreadPool pool(std::min(all_cores(), 8u));
  const DesignOutcome outcome = run_design(design_request(field_plan(kStoppedTest), options), pool);
  ASSERT_TRUE(outcome.check);
  EXPECT_EQ(outcome.check->fitted, 100u) << outcome.check->first_failure;
  for (const CheckedValue& v : outcome.check->values) {
    SCOPED_TRACE(v.name);
    // The sample SD of 100 normal values has a relative SD of 1 / sqrt(2 x
    // 99) = 7 %: 25 % is more than three of those.
    EXPECT_NEAR(v.ratio, 1, 0.25) << "predicted " << v.predicted_error << ", simulated "
                                  << v.simulated_sd;
    EXPECT_NEAR(v.mean, v.truth, 3 * v.predicted_error / std::sqrt(100.0));
    // Coverage of the 95 % interval: the binomial SD over 100 is 2.2 %.
    EXPECT_GE(v.within_interval, 0.89);
    EXPECT_LE(v.within_interval, 1.0);
  }
}

TEST(FieldDesignCheck, WithTheDriftFreeThePredictedErrorsHoldAroundTheWell) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "forty fits around the well: run in the release tree";
#endif
  // At the default resolution: on a coarse grid around the well the drift
  // moves parts of cells by whole cells, and the response's slope in the
  // drift at the fit's small difference step is not the slope over the
  // drift's spread (at 100 cells x 16 sectors DRIFT's spread is 1.8 times
  // its predicted error, while SOR's still matches).
  DesignOptions options = options_for("SOR,RATEK,DRIFT");
  options.samples = 60;
  options.check = 40;
  options.seed = 11;
  ThreadPool pool(std::min(all_cores(), 8u));
  const DesignOutcome outcome = run_design(design_request(field_plan(kDriftedTest), options), pool);
  ASSERT_TRUE(outcome.check);
  EXPECT_EQ(outcome.check->fitted, 40u) << outcome.check->first_failure;
  for (const CheckedValue& v : outcome.check->values) {
    SCOPED_TRACE(v.name);
    // The sample SD of 40 normal values has a relative SD of 1 / sqrt(2 x
    // 39) = 11 %: 35 % is more than three of those.
    EXPECT_NEAR(v.ratio, 1, 0.35) << "predicted " << v.predicted_error << ", simulated "
                                  << v.simulated_sd;
    EXPECT_NEAR(v.mean, v.truth, 3 * std::max(v.predicted_error, v.simulated_sd) / std::sqrt(40.0));
    // The binomial SD of a share of 0.95 over 40 is 3.4 %.
    EXPECT_GE(v.within_interval, 0.85);
  }
}

}  // namespace
}  // namespace swctt
