// The scripted mode carries the check's warnings (JSON, standard error) and
// writes a conservative tracer's response; the report stays the console
// program's.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "check/check_fixture.h"
#include "cli/csv_text.h"
#include "cli/scripted_decks.h"
#include "support/report_text.h"
#include "support/run_program.h"

namespace swctt::test {
namespace {

// The warnings of the scripted JSON are those of `swctt check`, data set by
// data set, and each is a line on standard error unless --quiet.
TEST(ScriptedWarnings, AreTheChecksInTheJsonAndOnStandardError) {
  TempDir dir;
  dir.write("three.dat", kThreeDataSets);
  const ProgramResult run =
      run_with_pipes(swctt_binary(), {"--deck", "three.dat", "--json", "run.json"}, "", dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  const ProgramResult check = run_with_pipes(
      swctt_binary(), {"check", "--deck", "three.dat", "--json", "check.json"}, "", dir.path());
  ASSERT_EQ(check.status, 4);
  const nlohmann::json results = nlohmann::json::parse(dir.read("run.json"));
  const nlohmann::json checked = nlohmann::json::parse(dir.read("check.json"));
  ASSERT_EQ(results["data_sets"].size(), checked["data_sets"].size());
  std::size_t total = 0;
  for (std::size_t i = 0; i < results["data_sets"].size(); ++i) {
    nlohmann::json expected = nlohmann::json::array();
    for (const auto& f : checked["data_sets"][i]["findings"]) {
      if (f["severity"] == "warning") expected.push_back(f);
    }
    EXPECT_EQ(results["data_sets"][i]["warnings"], expected) << "data set " << i + 1;
    for (const auto& w : expected) {
      const std::string place =
          "data set " + std::to_string(i + 1) +
          (w["layer"].is_null() ? std::string() : ", layer " + w["layer"].dump());
      const std::string line = "swctt: warning: " + place + ": " + w["code"].get<std::string>() +
                               ": " + w["message"].get<std::string>() +
                               "; what to change: " + w["advice"].get<std::string>() + "\n";
      EXPECT_NE(run.err.find(line), std::string::npos) << line;
    }
    total += expected.size();
  }
  EXPECT_GT(total, 0u);
  EXPECT_EQ(static_cast<std::size_t>(test::occurrences(run.err, "swctt: warning: ")), total);

  const ProgramResult quiet =
      run_with_pipes(swctt_binary(), {"--deck", "three.dat", "--quiet"}, "", dir.path());
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(quiet.out, "");
}

// RATEK = 0: no B. The console program stops
// where the BETA cannot be calculated (exit 1, the report up to the
// response); the scripted mode writes the same report and the response.
TEST(ScriptedWarnings, AConservativeTracerIsAValidRun) {
  check_testing::OneLayer v;
  v.RATEK = 0;
  const std::string deck = check_testing::deck(v);
  TempDir console_dir;
  console_dir.write("deck.dat", deck);
  const ProgramResult console =
      run_with_pipes(swctt_binary(), {}, "deck.dat\n", console_dir.path());
  EXPECT_EQ(console.status, 1);
  EXPECT_NE(console.err.find("no tracer B was produced, so BETA cannot be calculated"),
            std::string::npos);

  TempDir dir;
  dir.write("deck.dat", deck);
  const ProgramResult run = run_with_pipes(
      swctt_binary(),
      {"--deck", "deck.dat", "--csv", "run", "--json", "run.json", "--plot", "run.svg"}, "",
      dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(dir.read("DUNMOL.OUT") == console_dir.read("DUNMOL.OUT")) << "the reports differ";
  EXPECT_EQ(run.out,
            "data set 1: no BETA: no tracer B was produced, so BETA cannot be calculated\n");
  EXPECT_EQ(run.err, "");

  // 4.0 / 0.02 = 200 production steps, every one a row; no B in any.
  const auto rows = csv_rows(dir.read("run-response.csv"));
  ASSERT_EQ(rows.size(), 201u);
  for (std::size_t k = 1; k < rows.size(); ++k) EXPECT_EQ(rows[k][5], "0") << k;
  EXPECT_GT(csv_rows(dir.read("run-layers.csv")).size(), 1u);
  const nlohmann::json j = nlohmann::json::parse(dir.read("run.json"));
  const auto& d = j["data_sets"][0];
  EXPECT_TRUE(d["calculated_beta"].is_null());
  EXPECT_TRUE(d["continued_beta"].is_null());
  EXPECT_TRUE(d["implied_sor"]["calculated"].is_null());
  EXPECT_EQ(d["beta_cause"], "no tracer B was produced, so BETA cannot be calculated");
  EXPECT_EQ(d["NMAX"], 200);
  EXPECT_TRUE(d["moments"]["SUMA"].get<double>() > 0);
  EXPECT_EQ(d["moments"]["SUMB"], 0);
  EXPECT_NE(dir.read("run.svg").find("no BETA"), std::string::npos);
}

// A conservative data set that announces another: the report stops there,
// as the console program's does, so the run fails; the data set's response
// is written all the same.
TEST(ScriptedWarnings, AConservativeTracerBeforeAnotherDataSetEndsTheRun) {
  check_testing::OneLayer v;
  v.RATEK = 0;
  v.MORE = 1;
  check_testing::OneLayer next;
  TempDir dir;
  dir.write("deck.dat", check_testing::deck(v) + check_testing::deck(next));
  const ProgramResult run = run_with_pipes(
      swctt_binary(), {"--deck", "deck.dat", "--csv", "run", "--json", "run.json"}, "", dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("swctt: data set 1: no tracer B was produced"), std::string::npos);
  const nlohmann::json j = nlohmann::json::parse(dir.read("run.json"));
  ASSERT_EQ(j["data_sets"].size(), 1u);
  EXPECT_EQ(csv_rows(dir.read("run-response.csv")).size(), 201u);
}

}  // namespace
}  // namespace swctt::test
