// `swctt check --schedule`: the field model beside the deck model, and the
// share of each tracer its production brings back.
#include "check/field_check.h"

#include "check/check_options.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/run_program.h"

namespace swctt::test {
namespace {

constexpr const char* kFullProduction =
    "periods:\n"
    "  - {days: 0.5, rate: 500, tracers: [A, C]}\n"
    "  - {days: 0.5, rate: 500}\n"
    "  - {days: 5, rate: 0}\n"
    "  - {days: 4, rate: -500}\n";

TEST(FieldCheck, SaysWhatShareComesBackAndWarnsOfAShortProduction) {
  TempDir dir;
  dir.write("deck.dat", read_file(source_file("examples/two_layers.dat")));
  dir.write("full.yaml", kFullProduction);
  // A tenth of a day of production brings back only the water next to the well.
  dir.write("short.yaml",
            std::string(kFullProduction)
                .replace(std::string(kFullProduction).find("{days: 4"), 8, "{days: 0.1"));
  const auto full = run_with_pipes(
      swctt_binary(),
      {"check", "--deck", "deck.dat", "--schedule", "full.yaml", "--json", "full.json"}, "",
      dir.path());
  EXPECT_NE(full.out.find("field model (the schedule 'full.yaml'"), std::string::npos) << full.out;
  const nlohmann::json f = nlohmann::json::parse(dir.read("full.json"))["field_model"];
  const nlohmann::json& set = f["data_sets"][0];
  EXPECT_GT(set["recovered_cover_tracer"].get<double>(), 0.99);
  EXPECT_GT(set["recovered_ester"].get<double>(), 0.99);
  EXPECT_TRUE(set["warnings"].empty());
  // The two models side by side: XLMIX / 2 for the dispersivity, one rate in and out.
  EXPECT_NEAR(set["calculated_beta"].get<double>(), set["deck_model_calculated_beta"].get<double>(),
              0.01);

  const auto cut = run_with_pipes(
      swctt_binary(),
      {"check", "--deck", "deck.dat", "--schedule", "short.yaml", "--json", "short.json"}, "",
      dir.path());
  EXPECT_EQ(cut.status, kCheckWarnings);
  const nlohmann::json s = nlohmann::json::parse(dir.read("short.json"))["field_model"];
  EXPECT_LT(s["data_sets"][0]["recovered_cover_tracer"].get<double>(), kFieldRecoveryWarned);
  ASSERT_EQ(s["data_sets"][0]["warnings"].size(), 2u);
  EXPECT_NE(cut.out.find("data set 1, field model: warning the production brings back"),
            std::string::npos);
}

}  // namespace
}  // namespace swctt::test
