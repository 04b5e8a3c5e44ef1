// The field model's fit writes its schedule with the fitted values beside
// the fitted deck: read back by the schedule's own reader they are the
// fit's, and the fitted deck run by the fitted schedule gives the fit's
// curve again.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "api/deck.h"
#include "field/field_test.h"
#include "field/schedule_text.h"
#include "fit/command/command.h"
#include "fit/model/cover_tracer.h"
#include "fit/model/forward_model.h"
#include "fit/model/model_curve.h"
#include "input/whole_numbers.h"
#include "output/number_text.h"
#include "support/field_decks.h"
#include "support/run_program.h"

namespace swctt {
namespace {

using test::source_file;
using test::TempDir;

// The columns of a CSV text by name.
std::map<std::string, std::vector<double>> csv_columns(const std::string& text) {
  std::istringstream in(text);
  std::string line, name;
  std::getline(in, line);
  std::vector<std::string> names;
  std::istringstream header(line);
  while (std::getline(header, name, ',')) names.push_back(name);
  std::map<std::string, std::vector<double>> columns;
  while (std::getline(in, line)) {
    std::istringstream row(line);
    std::string cell;
    for (std::size_t k = 0; std::getline(row, cell, ','); ++k) {
      columns[names.at(k)].push_back(parse_number(cell).value());
    }
  }
  return columns;
}

// The schedule's value of a free name: DISPERSIVITY or DRIFT.
double schedule_value(const DeckValues& deck, const std::string& name) {
  return name == "DRIFT" ? field_drift(deck) : field_dispersivity(deck, 1);
}

TEST(FittedSchedule, ReadBackItGivesTheFittedValuesAndWithTheFittedDeckTheFittedCurve) {
  struct Case {
    const char* what;
    std::string deck, schedule, free;
    std::vector<std::string> schedule_values;  // the free values the schedule holds
    const char* truth_edit;  // in the schedule the data come from; the fit starts from the file's
    const char* start_edit;
  };
  const Case cases[] = {
      {"a preflush, a stop, the dispersivity free",
       "docs/field-model-base.dat",
       "docs/field-model-schedule.yaml",
       "SOR,DISPERSIVITY",
       {"DISPERSIVITY"},
       "",
       ""},
      {"a drift in the shut-in free",
       "examples/drift_test.dat",
       "examples/drift_test.yaml",
       "SOR,DRIFT",
       {"DRIFT"},
       "drift: 0.5",
       "drift: 0.2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::string given_text = test::read_file(source_file(c.schedule));
    std::string data = source_file("docs/field-model-measured.csv").string();
    if (*c.start_edit != '\0') {
      // Data made by the field model at the true drift, without noise.
      const Schedule truth = read_schedule_file(source_file(c.schedule).string());
      const DeckValues deck =
          with_schedule(read_deck_file(source_file(c.deck)).data_sets[0], truth);
      const FieldResult r = run_field_model(deck, truth, field_settings(deck));
      data = dir.write("measured.csv", test::sampled_field_csv(r, 0.01, 1)).string();
      given_text.replace(given_text.find(c.truth_edit), std::string(c.truth_edit).size(),
                         c.start_edit);
    }
    const std::string given = dir.write("given.yaml", given_text).string();
    std::ostringstream out, err;
    ASSERT_EQ(
        run_fit_command({"--deck", source_file(c.deck).string(), "--schedule", given, "--data",
                         data, "--free", c.free, "--out", (dir.path() / "w").string()},
                        out, err),
        0)
        << err.str();
    EXPECT_NE(out.str().find("-fitted-schedule.yaml"), std::string::npos) << out.str();
    const nlohmann::json fit = nlohmann::json::parse(dir.read("w-fit.json"));
    const std::string written = (dir.path() / "w-fitted-schedule.yaml").string();
    EXPECT_EQ(fit["files"]["fitted_schedule"], written);

    // The schedule's reader reads the fitted values back (the JSON rounds
    // them to reals).
    const Schedule fitted = read_schedule_file(written);
    const DeckValues deck =
        with_schedule(read_deck_file((dir.path() / "w-fitted.dat").string()).data_sets[0], fitted);
    for (const std::string& name : c.schedule_values) {
      for (const nlohmann::json& p : fit["parameters"]) {
        if (p["name"] != name) continue;
        EXPECT_EQ(static_cast<float>(schedule_value(deck, name)), p["value"].get<float>()) << name;
        EXPECT_NE(p["value"], p["start"]) << name << " was not moved by the fit";
      }
    }
    // All else is the given schedule's: with the fitted values put back to
    // the given ones, the two are written alike.
    const Schedule original = read_schedule_file(given);
    Schedule put_back = fitted;
    put_back.dispersivity = original.dispersivity;
    put_back.has_drift = original.has_drift;
    ASSERT_EQ(put_back.periods.size(), original.periods.size());
    for (std::size_t i = 0; i < put_back.periods.size(); ++i) {
      put_back.periods[i].drift = original.periods[i].drift;
    }
    EXPECT_EQ(schedule_text(put_back, {}), schedule_text(original, {}));

    // Run again from the two files: the fit's curve at every measured row.
    ForwardModel model;
    const DataSetResult run = model.run(deck);
    ForwardModel cover_model;
    const DataSetResult cover = cover_model.run(cover_deck(deck, CoverTracer{}));
    const std::map<std::string, std::vector<double>> table = csv_columns(dir.read("w-fit.csv"));
    const ModelCurve curves[] = {{run, Tracer::kA}, {run, Tracer::kB}, {cover, Tracer::kA}};
    const char* const columns[] = {"CA_fitted", "CB_fitted", "CC_fitted"};
    const std::vector<double>& volume = table.at("QCUM_bbl");
    ASSERT_FALSE(volume.empty());
    for (int t = 0; t < 3; ++t) {
      const std::vector<double>& fitted_column = table.at(columns[t]);
      double peak = 0, worst = 0;
      for (std::size_t k = 0; k < volume.size(); ++k) {
        peak = std::max(peak, std::abs(fitted_column[k]));
        worst = std::max(worst, std::abs(curves[t].at(volume[k]) - fitted_column[k]));
      }
      EXPECT_GT(peak, 0) << columns[t];
      EXPECT_LE(worst, 1e-9 * peak) << columns[t];
    }
  }
}

}  // namespace
}  // namespace swctt
