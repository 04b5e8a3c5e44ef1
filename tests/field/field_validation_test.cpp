// Validation of the field model's fit on a test as it was run: a preflush, a
// cover tracer at a quarter of CINJ, a production rate changed after a day
// and a stop between, sampled on a time axis with 2 % noise, made by the field
// model at known values. Fitted by the field model from far off, SOR comes
// back within 0.01 and inside its interval; fitted by the deck model, whose
// times stand at t x QPTOT and whose test is the deck's, it misses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "field/field_test.h"
#include "fit/data/schedule_volumes.h"
#include "fit/data/time_axis.h"
#include "fit/model/forward_model.h"
#include "fit/outputs/diagnostics_report.h"
#include "fit/solving/prepared_fit.h"
#include "input/whole_numbers.h"
#include "output/number_text.h"
#include "parallel/thread_pool.h"
#include "state/list_items.h"
#include "stats/random_draws.h"
#include "support/field_decks.h"
#include "support/fitting.h"
#include "support/run_program.h"
#include "support/synthetic_data.h"

namespace swctt {
namespace {

using test::ProgramResult;
using test::read_file;
using test::run_with_pipes;
using test::source_file;
using test::swctt_binary;
using test::TempDir;

constexpr double kSor = 0.25;
constexpr double kDispersivity = 0.3;

// The test as it was run; production 1 day at 700 bbl/day, a stop of 0.3
// day, then 2.5 days at 350 bbl/day.
Schedule field_schedule() {
  Schedule s;
  s.name = "field.yaml";
  s.dispersivity = {kDispersivity};
  s.cover_concentration = 25;  // a quarter of CINJ
  s.periods = {{0.3, 500, false, false, {}}, {0.5, 500, true, true, {}},
               {0.5, 500, false, false, {}}, {4, 0, false, false, {}},
               {1, -700, false, false, {}},  {0.3, 0, false, false, {}},
               {2.5, -350, false, false, {}}};
  return s;
}

// The deck the engineer has: the slug from the start of injection, chase to
// the injection's end, the soak, production at the planned 500 bbl/day.
DeckValues engineers_deck(float SOR, float XLMIX) {
  DeckValues deck = validation_deck(380);
  deck.data_set.TFLOW = 1.3f;
  deck.data_set.TSOAK = 4;
  deck.data_set.DT = 0.01f;
  deck.data_set.TPROD = 3.79f;
  deck.layers[0].SOR = SOR;
  deck.layers[0].XLMIX = XLMIX;
  return deck;
}

// The measured data as a laboratory sends them: every fifth response step's
// mean concentrations at its middle time (days since the production start),
// with normal noise of 2 % of each tracer's peak.
std::string measured_csv_text(std::uint64_t seed) {
  DeckValues truth = with_schedule(engineers_deck(kSor, 0.5f), field_schedule());
  // docs/field-model-measured.csv was made at this resolution, finer than
  // the default the fits use.
  FieldSettings settings;
  settings.production_step = 0.01;
  settings.cells = 300;
  settings.courant = 0.9;
  settings.spreads = 8;
  const FieldResult r = run_field_model(truth, truth.field->schedule, settings);
  return test::sampled_field_csv(r, settings.production_step, seed);
}

FitOutcome fit_of(const std::string& free, const DeckValues& start, bool placed_by_schedule,
                  unsigned threads = 4) {
  FitOutcome outcome;
  outcome.spec.free = list_items(free);
  outcome.spec.starts = 4;
  std::istringstream csv(measured_csv_text(1));
  outcome.data = read_measured_data(csv, "field.csv");
  if (placed_by_schedule) place_on_volumes(outcome.data, schedule_volumes(field_schedule()));
  fit_from(outcome, start, threads);
  return outcome;
}

TEST(FieldModelValidation, TheFieldModelRecoversSorAndTheDeckModelMissesIt) {
  // From far off: SOR 0.1, the dispersivity 1 ft.
  DeckValues start = with_schedule(engineers_deck(0.1f, 0.5f), field_schedule());
  set_field_dispersivity(start, 0, 1.0);
  const FitOutcome field = fit_of("SOR,DISPERSIVITY", start, true);
  const FittedValue& sor = value_of(field, "SOR");
  RecordProperty("field_sor", significant_text(sor.value, 6) + " [" + significant_text(sor.low, 6) +
                                  ", " + significant_text(sor.high, 6) + "]");
  RecordProperty("field_dispersivity", significant_text(value_of(field, "DISPERSIVITY").value, 6));
  EXPECT_NEAR(sor.value, kSor, 0.01);
  EXPECT_LE(sor.low, kSor);
  EXPECT_GE(sor.high, kSor);

  // The deck model on the same data, its times at t x QPTOT, its own
  // mixing length and the cover tracer's scale free.
  const FitOutcome deck = fit_of("SOR,XLMIX,SCALE_C", engineers_deck(0.1f, 0.5f), false);
  const FittedValue& deck_sor = value_of(deck, "SOR");
  RecordProperty("deck_sor", significant_text(deck_sor.value, 6) + " [" +
                                 significant_text(deck_sor.low, 6) + ", " +
                                 significant_text(deck_sor.high, 6) + "]");
  EXPECT_GT(std::abs(deck_sor.value - kSor), 0.01);
  EXPECT_TRUE(deck_sor.low > kSor || deck_sor.high < kSor);
  // The residual tests see the deck model's wrong physics, and not the field model's.
  const FitDiagnostics deck_tests = fit_diagnostics(deck);
  const FitDiagnostics field_tests = fit_diagnostics(field);
  RecordProperty("deck_warnings", std::to_string(deck_tests.residuals.warnings.size()));
  RecordProperty("field_warnings", std::to_string(field_tests.residuals.warnings.size()));
  EXPECT_FALSE(deck_tests.residuals.warnings.empty());
  EXPECT_TRUE(field_tests.residuals.warnings.empty());
}

TEST(FieldModelValidation, TheSameFitOnOneThreadAndOnMany) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the same field fit twice: run in the release tree";
#endif
  const DeckValues start = with_schedule(engineers_deck(0.2f, 0.5f), field_schedule());
  const FitOutcome one = fit_of("SOR,DISPERSIVITY", start, true, 1);
  const FitOutcome many = fit_of("SOR,DISPERSIVITY", start, true, 4);
  for (const char* name : {"SOR", "DISPERSIVITY"}) {
    EXPECT_EQ(value_of(one, name).value, value_of(many, name).value) << name;
    EXPECT_EQ(value_of(one, name).low, value_of(many, name).low) << name;
  }
}

TEST(FieldModelValidationFiles, TheGuidesCaseIsThisValidationCase) {
  // docs/guide/field-model.md fits these files; they are the case above.
  // The same numbers, to the model's rounding (the last bits of a run
  // follow the compiler's order of operations).
  std::istringstream guide_csv(read_file(source_file("docs/field-model-measured.csv")));
  std::istringstream here_csv(measured_csv_text(1));
  std::string guide_line, here_line;
  int rows = 0;
  while (std::getline(here_csv, here_line)) {
    ASSERT_TRUE(std::getline(guide_csv, guide_line));
    if (rows++ == 0) {
      EXPECT_EQ(guide_line, here_line);
      continue;
    }
    std::istringstream guide_values(guide_line), here_values(here_line);
    std::string g, h;
    while (std::getline(here_values, h, ',')) {
      ASSERT_TRUE(std::getline(guide_values, g, ','));
      const double guide_value = parse_number(g).value(), value = parse_number(h).value();
      EXPECT_NEAR(guide_value, value, 1e-9 * (1 + std::abs(value)));
    }
  }
  EXPECT_FALSE(std::getline(guide_csv, guide_line));
  EXPECT_EQ(rows, 71);
  EXPECT_EQ(read_file(source_file("docs/field-model-base.dat")),
            deck_text(engineers_deck(0.1f, 0.5f)));
  const Schedule guide = read_schedule_file(source_file("docs/field-model-schedule.yaml"));
  const Schedule here = field_schedule();
  EXPECT_EQ(guide.dispersivity, here.dispersivity);
  EXPECT_EQ(guide.cover_concentration, here.cover_concentration);
  ASSERT_EQ(guide.periods.size(), here.periods.size());
  for (std::size_t i = 0; i < here.periods.size(); ++i) {
    EXPECT_EQ(guide.periods[i].days, here.periods[i].days);
    EXPECT_EQ(guide.periods[i].rate, here.periods[i].rate);
    EXPECT_EQ(guide.periods[i].carries_A, here.periods[i].carries_A);
    EXPECT_EQ(guide.periods[i].carries_C, here.periods[i].carries_C);
  }
}

TEST(FieldModelFitCommand, FitsTheGuidesCaseAndRefusesWhatDoesNotApply) {
  TempDir dir;
  const std::vector<std::string> args{"fit",
                                      "--deck",
                                      source_file("docs/field-model-base.dat").string(),
                                      "--data",
                                      source_file("docs/field-model-measured.csv").string(),
                                      "--schedule",
                                      source_file("docs/field-model-schedule.yaml").string(),
                                      "--free",
                                      "SOR,DISPERSIVITY",
                                      "--out",
                                      (dir.path() / "field").string()};
  const ProgramResult run = run_with_pipes(swctt_binary(), args, "", dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("field model: the schedule"), std::string::npos);
  EXPECT_NE(run.out.find("at the volumes of the production periods of the schedule"),
            std::string::npos)
      << run.out;
  const nlohmann::json fit = nlohmann::json::parse(dir.read("field-fit.json"));
  EXPECT_NEAR(fit["sor"][0]["value"].get<double>(), kSor, 0.01);
  EXPECT_EQ(fit["schedule"], source_file("docs/field-model-schedule.yaml").string());
  // The schedule's periods say how long the cover tracer went in, and how
  // much the well produced by when.
  for (const std::vector<std::string>& extra : {std::vector<std::string>{"--cover-slug", "0.5"},
                                                std::vector<std::string>{"--rates", "rates.csv"}}) {
    std::vector<std::string> refused = args;
    refused.insert(refused.end(), extra.begin(), extra.end());
    EXPECT_EQ(run_with_pipes(swctt_binary(), refused, "", dir.path()).status, 2) << extra[0];
  }
}

}  // namespace
}  // namespace swctt
