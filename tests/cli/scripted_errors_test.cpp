// How the scripted mode of the built program fails and what it leaves: usage
// errors (exit 2), a deck or output file that cannot be used (exit 1), a run
// failure; and --quiet, --help, --version, and the console without options.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/csv_text.h"
#include "cli/scripted_decks.h"
#include "support/run_program.h"

namespace swctt::test {
namespace {

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(ScriptedUsage, ErrorsExitTwoWithTheUsageAndTouchNothing) {
  struct Case {
    int line;
    const char* what;
    std::vector<std::string> args;
    const char* cause;  // a word of CLI11's message that names the fault
  };
  const Case cases[] = {
      {__LINE__, "unknown option", {"--deck", "deck.dat", "--bogus"}, "--bogus"},
      {__LINE__, "missing value at the end", {"--deck"}, "--deck"},
      // An option is no value, though CLI11 (like getopt) would take it as one.
      {__LINE__,
       "missing value before an option",
       {"--deck", "deck.dat", "--json", "--quiet"},
       "--json: the value is missing"},
      {__LINE__, "no --deck", {"--quiet"}, "--deck"},
      {__LINE__, "an argument that is no option's value", {"--deck", "deck.dat", "stray"}, "stray"},
      {__LINE__, "--deck twice", {"--deck", "deck.dat", "--deck", "other.dat"}, "--deck"},
      {__LINE__,
       "a flag with a value not a truth",
       {"--deck", "deck.dat", "--quiet=maybe"},
       "--quiet"},
      // An empty prefix would write "-response.csv" and "-layers.csv".
      {__LINE__, "an empty CSV prefix", {"--deck", "deck.dat", "--csv", ""}, "--csv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line << ": " << c.what);
    TempDir dir;
    dir.write("deck.dat", kThreeDataSets);
    const auto r = run_with_pipes(swctt_binary(), c.args, "", dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.starts_with("swctt: ")) << r.err;
    EXPECT_TRUE(contains(r.err, c.cause)) << r.err;
    EXPECT_TRUE(contains(r.err, "usage: swctt --deck FILE")) << r.err;
    EXPECT_FALSE(dir.exists("DUNMOL.OUT"));
  }
}

TEST(ScriptedDeck, ADeckThatCannotBeOpenedIsAnErrorNamingIt) {
  for (const char* deck : {"missing.dat", "a_directory", ""}) {
    SCOPED_TRACE(deck);
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "a_directory");
    const auto r = run_with_pipes(swctt_binary(), {"--deck", deck}, "", dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(contains(r.err, std::string("deck '") + deck + "' cannot be opened")) << r.err;
    EXPECT_FALSE(dir.exists("DUNMOL.OUT"));
  }
}

TEST(ScriptedOutputFiles, AFileThatCannotBeOpenedFailsBeforeTheRun) {
  struct Case {
    int line;
    std::vector<std::string> args;
    const char* named;
  };
  const Case cases[] = {
      {__LINE__, {"--json", "no_such_dir/run.json"}, "JSON file 'no_such_dir/run.json'"},
      {__LINE__, {"--plot", "no_such_dir/run.svg"}, "SVG file 'no_such_dir/run.svg'"},
      {__LINE__, {"--csv", "no_such_dir/run"}, "CSV file 'no_such_dir/run-response.csv'"},
      {__LINE__, {"--report", "no_such_dir/report.out"}, "report file 'no_such_dir/report.out'"},
      {__LINE__, {"--json", "deck.dat"}, "is the input deck"},
      {__LINE__, {"--report", "./deck.dat"}, "report file './deck.dat'"},
      {__LINE__, {"--json", "same", "--plot", "same"}, "are the same file"},
      {__LINE__, {"--json", "out.json", "--report", "./out.json"}, "are the same file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line);
    TempDir dir;
    dir.write("deck.dat", kMoreThenEnd);
    dir.write("DUNMOL.OUT", "an earlier report\r\n");
    std::vector<std::string> args{"--deck", "deck.dat"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = run_with_pipes(swctt_binary(), args, "", dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, c.named)) << r.err;
    // Nothing ran: the deck and an earlier report are as they were.
    EXPECT_EQ(dir.read("deck.dat"), kMoreThenEnd);
    EXPECT_EQ(dir.read("DUNMOL.OUT"), "an earlier report\r\n");
  }
}

TEST(ScriptedRunFailure, TheOutputsKeepTheDataSetsFinishedBeforeIt) {
  TempDir dir;
  dir.write("deck.dat", kMoreThenEnd);
  const auto r = run_with_pipes(
      swctt_binary(), {"--deck", "deck.dat", "--json", "run.json", "--csv", "run"}, "", dir.path());
  EXPECT_EQ(r.status, 1);
  // The warnings of the data set finished, then the failure.
  const std::size_t failure = r.err.find("swctt: deck 'deck.dat' line ");
  ASSERT_NE(failure, std::string::npos) << r.err;
  for (std::size_t at = 0; at < failure;) {
    EXPECT_EQ(r.err.compare(at, 16, "swctt: warning: "), 0) << r.err.substr(at);
    const std::size_t end = r.err.find('\n', at);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  EXPECT_TRUE(r.out.starts_with("data set 1: calculated BETA = ")) << r.out;
  const nlohmann::json j = nlohmann::json::parse(dir.read("run.json"));
  ASSERT_EQ(j["data_sets"].size(), 1u);
  EXPECT_TRUE(j["data_sets"][0]["continued_beta"].is_number());
  // A header and the 300 steps (TPROD / DT = 3.0 / 0.01) of data set 1.
  EXPECT_EQ(csv_rows(dir.read("run-response.csv")).size(), 1u + 300u);
}

TEST(ScriptedQuiet, PrintsNothingOnSuccess) {
  TempDir dir;
  dir.write("deck.dat", kThreeDataSets);
  const auto r = run_with_pipes(swctt_binary(), {"--quiet", "--deck", "deck.dat"}, "", dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(dir.read("DUNMOL.OUT").empty());
}

TEST(ScriptedHelp, HelpAndVersionExitZeroWithoutADeck) {
  TempDir dir;
  // `swctt --help` alone lists the commands (tests/command/help_test.cpp).
  const auto help =
      run_with_pipes(swctt_binary(), {"--deck", "deck.dat", "--help"}, "", dir.path());
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  for (const char* option : {"--deck", "--report", "--csv", "--json", "--plot", "--quiet"}) {
    EXPECT_TRUE(contains(help.out, option)) << option;
  }
  const auto version = run_with_pipes(swctt_binary(), {"--version"}, "", dir.path());
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.err, "");
  EXPECT_TRUE(version.out.starts_with("swctt ")) << version.out;
  EXPECT_FALSE(dir.exists("DUNMOL.OUT"));
}

TEST(ScriptedMode, ArgumentsWithoutDoubleDashLeaveTheConsoleProgram) {
  TempDir dir;
  dir.write("deck.dat", kThreeDataSets);
  // A blank reply falls back to the first argument, "-q" is no option here.
  const auto r = run_with_pipes(swctt_binary(), {"deck.dat", "-q"}, "\n", dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "INPUT FILE NAME : \r\nStop - Program terminated.\r\n");
  EXPECT_FALSE(dir.read("DUNMOL.OUT").empty());
}

}  // namespace
}  // namespace swctt::test
