// `swctt check --schedule`: the field model beside the deck model, and the
// share of each tracer its production brings back.
#include "check/field_check.h"

#include "check/check_options.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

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
  // The slug's flow time against a soak of 5 days at RATEK 0.1 biases the
  // SOR low in both layers, as the deck's own check says of the deck's test;
  // the production brings everything back.
  std::vector<std::string> codes;
  for (const nlohmann::json& finding : set["findings"]) codes.push_back(finding["code"]);
  EXPECT_EQ(codes, (std::vector<std::string>{"short-soak", "short-soak"}));
  EXPECT_EQ(set["warnings"].size(), 2u);
  // What the schedule's test leaves without object, each with why.
  std::vector<std::string> unapplied;
  for (const nlohmann::json& u : f["not_applied"]) unapplied.push_back(u["code"]);
  EXPECT_EQ(unapplied,
            (std::vector<std::string>{"storage-refused", "small-cinj", "partial-step",
                                      "negative-weight", "front-near-edge", "stranded-tracer"}));
  EXPECT_NE(full.out.find("on the schedule's test the deck's storage-refused"), std::string::npos);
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
  const nlohmann::json& short_production = s["data_sets"][0]["findings"][0];
  EXPECT_EQ(short_production["code"], "short-production");
  EXPECT_LT(short_production["figures"]["recovered_cover_tracer"].get<double>(),
            kFieldRecoveryWarned);
  EXPECT_NE(cut.out.find("    warning short-production: the production brings back"),
            std::string::npos)
      << cut.out;
}

}  // namespace
}  // namespace swctt::test
