// The fit in process gives what `swctt fit` writes to PREFIX-fit.json.
#include "api/fit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "fit/command/command.h"
#include "fit/model/forward_model.h"
#include "fit/outputs/summary.h"
#include "support/run_program.h"
#include "support/synthetic_data.h"

namespace swctt {
namespace {

// Samples a response from a known deck, then fits it twice from the same displaced start, once
// through the command's files and once in process, and compares the two JSON results.
TEST(FitDataSet, GivesTheCommandsJson) {
  test::TempDir dir;
  const DeckValues truth = validation_deck(200);
  ForwardModel model;
  const MeasuredData data = sample_response(model.run(truth), SamplingPlan{});
  const auto data_path = dir.write("m.csv", measured_csv(data));
  DeckValues start = truth;
  start.layers[0].SOR = 0.1f;
  start.layers[0].RATEK = 0.05f;
  const auto deck_path = dir.write("base.dat", deck_text(start));
  const std::string prefix = (dir.path() / "out").string();

  std::ostringstream out, err;
  // An assertion, because the JSON read below exists only after a successful run.
  ASSERT_EQ(run_fit_command({"--deck", deck_path.string(), "--data", data_path.string(), "--free",
                             "SOR,RATEK", "--bounds", "SOR=0.05:0.5", "--out", prefix},
                            out, err),
            0)
      << err.str();
  std::ifstream written(prefix + "-fit.json");
  nlohmann::json expected = nlohmann::json::parse(written);
  // Dropped from both sides, so the equality covers every other member.
  expected.erase("files");

  FitSpec spec;
  spec.deck_name = deck_path.string();
  spec.data_name = data_path.string();
  spec.free = {"SOR", "RATEK"};
  // Must match the --bounds argument above; RATEK has no bounds in either run.
  spec.bounds = {{"SOR", 0.05, 0.5}};
  nlohmann::json got =
      fit_json(fit_data_set(spec, start, read_measured_file(data_path.string())).outcome);
  got.erase("files");
  EXPECT_EQ(got, expected);
  // Equality alone would pass if both fits stayed at the start; SOR = 0.1 lies outside 0.245 to
  // 0.255.
  EXPECT_NEAR(got["sor"][0]["value"].get<double>(), 0.25, 0.005);
}

}  // namespace
}  // namespace swctt
