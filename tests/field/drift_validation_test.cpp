// Validation of the fit with the drift free: the example test (examples/
// drift_test.*: a cover tracer, a shut-in of 5 days drifting at 0.5 ft/day)
// made by the field model around the well at SOR 0.2, sampled with 2 % noise
// of each tracer's peak. Fitted with DRIFT free from a schedule without
// drift, SOR comes back within 0.015 and inside its interval, and so does
// the drift; fitted without the drift, the residual tests see the model's
// missing physics (SOR itself is little moved by a drift of a tenth of the
// bank's radius).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "api/deck.h"
#include "field/field_test.h"
#include "fit/command/command.h"
#include "fit/data/schedule_volumes.h"
#include "fit/data/time_axis.h"
#include "fit/outputs/diagnostics_report.h"
#include "output/number_text.h"
#include "state/list_items.h"
#include "stats/random_draws.h"
#include "support/field_decks.h"
#include "support/fitting.h"
#include "support/run_program.h"

namespace swctt {
namespace {

constexpr double kSor = 0.2;    // the example deck's
constexpr double kDrift = 0.5;  // ft/day, the example schedule's

const DeckValues& truth_deck() {
  static const DeckValues deck =
      read_deck_file(std::string(SWCTT_SOURCE_DIR) + "/examples/drift_test.dat").data_sets[0];
  return deck;
}

const Schedule& drifted() {
  static const Schedule s =
      read_schedule_file(std::string(SWCTT_SOURCE_DIR) + "/examples/drift_test.yaml");
  return s;
}

// The drifted test sampled as a laboratory would send it.
std::string measured_csv_text(std::uint64_t seed) {
  const DeckValues truth = with_schedule(truth_deck(), drifted());
  const FieldResult r = run_field_model(truth, drifted(), field_settings(truth));
  return test::sampled_field_csv(r, 0.01, seed);
}

FitOutcome fit_of(const std::string& free, const DeckValues& start, std::uint64_t seed) {
  FitOutcome outcome;
  outcome.spec.free = list_items(free);
  outcome.spec.starts = 4;
  std::istringstream csv(measured_csv_text(seed));
  outcome.data = read_measured_data(csv, "drift.csv");
  place_on_volumes(outcome.data, schedule_volumes(drifted()));
  fit_from(outcome, start, 4);
  return outcome;
}

std::string interval(const FittedValue& v) {
  return significant_text(v.value, 6) + " [" + significant_text(v.low, 6) + ", " +
         significant_text(v.high, 6) + "]";
}

// Three noisy tests (seeds 1 to 3): each SOR within 0.015, and a 95 %
// interval that holds the truth in at least two of three (a chance of 0.993
// for intervals as wide as they should be), the drift's too.
TEST(DriftValidation, TheFitWithTheDriftFreeRecoversSorAndTheDrift) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "six fits of the drifted test around the well: run in the release tree";
#endif
  // From SOR 0.1 and a schedule without drift (DRIFT then starts at 0.1 ft/day).
  DeckValues start = truth_deck();
  start.layers[0].SOR = 0.1f;
  start = with_schedule(start, without_drift(drifted()));
  int sor_held = 0, drift_held = 0;
  for (std::uint64_t seed = 1; seed <= 3; ++seed) {
    SCOPED_TRACE(seed);
    const FitOutcome with = fit_of("SOR,RATEK,DRIFT", start, seed);
    const FittedValue& sor = value_of(with, "SOR");
    const FittedValue& drift = value_of(with, "DRIFT");
    RecordProperty("sor_with_drift_" + std::to_string(seed), interval(sor));
    RecordProperty("drift_" + std::to_string(seed), interval(drift));
    EXPECT_NEAR(sor.value, kSor, 0.015);
    EXPECT_NEAR(drift.value, kDrift, 0.1);
    sor_held += sor.low <= kSor && kSor <= sor.high;
    drift_held += drift.low <= kDrift && kDrift <= drift.high;
    if (seed > 1) continue;
    // The same data without the drift: the residual tests see the missing
    // physics, where the fit with the drift leaves none.
    const FitOutcome without = fit_of("SOR,RATEK", start, seed);
    RecordProperty("sor_without_drift", interval(value_of(without, "SOR")));
    const FitDiagnostics with_tests = fit_diagnostics(with);
    const FitDiagnostics without_tests = fit_diagnostics(without);
    RecordProperty("warnings_with", std::to_string(with_tests.residuals.warnings.size()));
    RecordProperty("warnings_without", std::to_string(without_tests.residuals.warnings.size()));
    EXPECT_FALSE(without_tests.residuals.warnings.empty());
    EXPECT_TRUE(with_tests.residuals.warnings.empty());
  }
  EXPECT_GE(sor_held, 2);
  EXPECT_GE(drift_held, 2);
}

// Six times the drift, 3 ft/day: the fit's drift carries the bank 15 ft of
// the 25.9 ft that 750 bbl reach in the layer (10 ft, porosity 0.25, SOR
// 0.2), and the fit says it leans on the drift's form.
TEST(DriftValidation, AFittedDriftBeyondAThirdOfTheBanksRadiusIsWarnedOf) {
  test::TempDir dir;
  std::string far = test::read_file(test::source_file("examples/drift_test.yaml"));
  far.replace(far.find("drift: 0.5"), 10, "drift: 3");
  dir.write("far.yaml", far);
  const Schedule schedule = read_schedule_file((dir.path() / "far.yaml").string());
  const DeckValues truth = with_schedule(truth_deck(), schedule);
  const FieldResult r = run_field_model(truth, schedule, field_settings(truth));
  std::ostringstream csv;
  csv << "TIME,CA,CB,CC\n";
  for (std::size_t k = 2; k < r.response.size(); k += 5) {
    const FieldStep& s = r.response[k];
    csv << double_text(s.TIME - 0.005) << ',' << double_text(*s.CAAVE) << ','
        << double_text(*s.CBAVE) << ',' << double_text(*s.CCAVE) << '\n';
  }
  dir.write("far.csv", csv.str());
  std::ostringstream out, err;
  const int status = run_fit_command(
      {"--deck", test::source_file("examples/drift_test.dat").string(), "--schedule",
       (dir.path() / "far.yaml").string(), "--data", (dir.path() / "far.csv").string(), "--free",
       "SOR,DRIFT", "--out", (dir.path() / "fit").string()},
      out, err);
  ASSERT_EQ(status, 0) << err.str();
  EXPECT_NE(out.str().find("warning: the fitted drift: the drift carries the bank of layer 1 15 "
                           "ft, 57.9 % of its radius of 25.9 ft (more than a third)"),
            std::string::npos)
      << out.str();
}

}  // namespace
}  // namespace swctt
