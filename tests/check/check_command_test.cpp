// `swctt check` as a program: its exit statuses, its text and its JSON; it
// writes no report.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "check/check_fixture.h"
#include "cli/scripted_decks.h"
#include "support/report_text.h"
#include "support/run_program.h"

namespace swctt::test {
namespace {

// Runs the built program in a temporary directory and judges it by its exit status, its piped
// output and the files it leaves. The first test walks a table of decks and command lines: status
// 0 covers notes as well as clean decks, 4 means warnings, 1 a deck that cannot be opened or run
// to its end, 2 a wrong command line. The second checks one run of three data sets twice over,
// matching the JSON against the text and then reading the convergence study.
TEST(CheckCommand, ExitStatuses) {
  check_testing::OneLayer conservative;
  // Without a reaction no tracer B forms, which gives a note and not a warning, so the status
  // stays 0.
  conservative.RATEK = 0;
  struct Case {
    int line;
    const char* what;
    std::string deck;  // written as deck.dat
    std::vector<std::string> args;
    int status;
    std::string out, err;  // texts the outputs must hold
  };
  const std::string example = source_file("examples/two_layers.dat").string();
  const Case cases[] = {
      {__LINE__,
       "a clean deck",
       check_testing::deck({}),
       {"check", "--deck", "deck.dat"},
       0,
       "0 warnings, 1 note in 1 data set",
       ""},
      {__LINE__,
       "a conservative tracer: a note",
       check_testing::deck(conservative),
       {"check", "--deck", "deck.dat"},
       0,
       "note no-beta: no BETA: no tracer B was produced",
       ""},
      {__LINE__,
       "the example deck",
       "",
       {"check", "--deck", example},
       4,
       "4 warnings, 1 note in 1 data set",
       ""},
      {__LINE__,
       "a deck that cannot be opened",
       "",
       {"check", "--deck", "missing.dat"},
       1,
       "",
       "swctt check: deck 'missing.dat' cannot be opened: No such file or directory"},
      {__LINE__,
       "a run that fails after its first data set",
       kMoreThenEnd,
       {"check", "--deck", "deck.dat"},
       1,
       "the run ended early",
       "swctt check: deck 'deck.dat'"},
      {__LINE__, "no deck", "", {"check"}, 2, "", "usage: swctt check --deck FILE"},
      {__LINE__,
       "an option as a value",
       "",
       {"check", "--deck", "--convergence"},
       2,
       "",
       "the value is missing"},
      {__LINE__,
       "an unknown option",
       "",
       {"check", "--deck", "x", "--plot", "y"},
       2,
       "",
       "swctt check: "},
      {__LINE__, "help", "", {"check", "--help"}, 0, "Exit status: 0 without warnings; 4 with", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line << ": " << c.what);
    // A new directory for each case keeps one case's deck.dat from being read by the next.
    TempDir dir;
    // Cases with an empty deck write no file: they name a missing deck, the example's own path, or
    // none at all.
    if (!c.deck.empty()) dir.write("deck.dat", c.deck);
    const ProgramResult run = run_with_pipes(swctt_binary(), c.args, "", dir.path());
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    // An empty expected text is found at position 0, so it passes whatever was printed; it does
    // not demand an empty output.
    EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    EXPECT_FALSE(dir.exists("DUNMOL.OUT"));
  }
}

// The JSON holds what the text says, and with --convergence the study.
TEST(CheckCommand, TheJsonHoldsTheFindingsAndTheConvergence) {
  TempDir dir;
  dir.write("three.dat", kThreeDataSets);
  const ProgramResult run = run_with_pipes(
      swctt_binary(), {"check", "--deck", "three.dat", "--convergence", "--json", "check.json"}, "",
      dir.path());
  // A refused data set is a warning, so the status is 4 and not 1, and "failure" below stays null.
  ASSERT_EQ(run.status, 4) << run.err;
  const nlohmann::json j = nlohmann::json::parse(dir.read("check.json"));
  // Stops the test here on a wrong count, since data sets 0 to 2 are indexed below.
  ASSERT_EQ(j["data_sets"].size(), 3u);
  std::size_t warnings = 0;
  for (const auto& d : j["data_sets"]) {
    for (const auto& f : d["findings"]) {
      if (f["severity"] == "warning") ++warnings;
      // Each finding is a line of the text, with its message.
      EXPECT_NE(run.out.find(f["message"].get<std::string>()), std::string::npos);
    }
  }
  EXPECT_EQ(j["warnings"], warnings);
  // The space after the word keeps a plural such as "4 warnings" out of the count.
  EXPECT_EQ(static_cast<std::size_t>(test::occurrences(run.out, " warning ")), warnings);
  // The reaction-rate note stands once for the whole run, outside the findings of the data sets.
  EXPECT_EQ(j["notes"].size(), 1u);
  EXPECT_EQ(j["notes"][0]["code"], "reaction-rate");
  EXPECT_TRUE(j["failure"].is_null());

  const auto& first = j["data_sets"][0]["convergence"];
  ASSERT_TRUE(first.is_object());
  // Order 1 means that halving XLMIX about halves its part of the error.
  EXPECT_NEAR(first["calculated"]["XLMIX"]["observed_order"].get<double>(), 1, 0.1);
  EXPECT_TRUE(first["calculated"]["extrapolated"].is_number());
  EXPECT_TRUE(first["calculated"]["extrapolated_sor"].is_number());
  EXPECT_TRUE(first["continued"]["error"].is_number());
  // Records that the DT / 4 level was met; without it a study lacking that level would pass the
  // loop unchecked.
  bool storage = false;
  for (const auto& r : first["runs"]) {
    // A quarter of DT takes four times the steps: 300 production steps would become 1200, above
    // the limit of 1000, so the level is listed with its reason but not run.
    if (r["step"] == "DT" && r["factor"] == 0.25) {
      storage = true;
      EXPECT_FALSE(r["run"].get<bool>());
      EXPECT_NE(r["not_run"].get<std::string>().find("1000 steps"), std::string::npos);
    }
  }
  EXPECT_TRUE(storage);
  // The refused data set has no BETA, and so no study; the third, of one
  // production step, has a calculated BETA though it is not continued.
  EXPECT_TRUE(j["data_sets"][1]["convergence"].is_null());
  EXPECT_EQ(j["data_sets"][1]["findings"][0]["code"], "storage-refused");
  EXPECT_TRUE(j["data_sets"][2]["convergence"]["calculated"]["extrapolated"].is_number());
  EXPECT_TRUE(j["data_sets"][2]["convergence"]["continued"]["extrapolated"].is_null());
}

}  // namespace
}  // namespace swctt::test
