// The fuzz target's bounded run: that it is the whole program (its report is
// the console program's DUNMOL.OUT), that its budget stops only work and not
// the program's own failures, and that every kept fuzz input -- the corpus
// and the inputs that once found a fault -- ends in one of the program's own
// outcomes under this build's compiler and sanitizers.
#include "fuzz/bounded_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace swctt::fuzz {
namespace {

using test::read_file;
using test::source_file;

// One data set of one layer. Its steps: injection TFLOW / DT = 100, soak
// TSOAK / DT = 500, production 300.
std::string data_set(const std::string& tflow, int more) {
  return "0.25 500. 500. 0.01\n"
         "0.5 " +
         tflow +
         " 5.0 3.0\n"
         "4.0 100.0\n"
         "10 " +
         std::to_string(more) +
         "\n"
         "1 10.0 0.25 0.5 0.2 0.1\n"
         "1.0 1.0 1\n";
}

std::string data_sets(int count) {
  std::string deck;
  for (int i = 1; i <= count; ++i) deck += data_set("1.0", i < count ? 1 : 0);
  return deck;
}

TEST(BoundedRun, IsTheWholeProgram) {
  test::TempDir dir;
  const auto deck = source_file("examples/two_layers.dat");
  const auto console =
      test::run_with_pipes(test::swctt_binary(), {deck.string()}, "\n", dir.path());
  ASSERT_EQ(console.status, 0) << console.err;

  const BoundedRun run = run_bounded(read_file(deck));
  EXPECT_EQ(run.outcome, Outcome::kComplete) << run.message;
  EXPECT_EQ(run.report, dir.read("DUNMOL.OUT"));
  EXPECT_EQ(run.report_fault, "");
  EXPECT_EQ(run.data_sets, 1);
  EXPECT_EQ(run.layers, 2);
}

TEST(BoundedRun, TheBudgetStopsTheRunBeforeTheWorkBeyondIt) {
  const Budget budget;  // 4 data sets, 8 layers, 5000 injection and soak steps
  struct Case {
    int line;
    std::string deck;
    Outcome outcome;
    int data_sets;
    int layers;
  };
  const Case cases[] = {
      {__LINE__, data_sets(4), Outcome::kComplete, 4, 4},
      {__LINE__, data_sets(5), Outcome::kOverBudget, 5, 4},
      // 100 + 500 steps: a layer within the step budget.
      {__LINE__, data_set("1.0", 0), Outcome::kComplete, 1, 1},
      // 4600 + 500 steps: over it, stopped at the layer's start.
      {__LINE__, data_set("46.0", 0), Outcome::kOverBudget, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line);
    const BoundedRun run = run_bounded(c.deck, budget);
    EXPECT_EQ(run.outcome, c.outcome) << run.message;
    EXPECT_EQ(run.data_sets, c.data_sets);
    EXPECT_EQ(run.layers, c.layers);
    EXPECT_EQ(run.report_fault, "");
  }
}

TEST(BoundedRun, ThePhasesOwnRefusalOfAStepCountIsNotMaskedByTheBudget) {
  // TFLOW / DT = 1.0E10 does not fit a count: the injection phase refuses it
  // itself, which costs nothing, so the budget lets the run reach it.
  const std::string deck =
      "0.25 500. 500. 1.0E-9\n"
      "0.5 10.0 5.0 3.0E-7\n"
      "4.0 100.0\n"
      "10 0\n"
      "1 10.0 0.25 0.5 0.2 0.1\n"
      "1.0 1.0 1\n";
  const BoundedRun run = run_bounded(deck);
  EXPECT_EQ(run.outcome, Outcome::kFailed);
  EXPECT_NE(run.message.find("injection phase"), std::string::npos) << run.message;
}

TEST(BoundedRun, AReadingFailureIsTheProgramsOwnOutcome) {
  const BoundedRun run = run_bounded("0.25 500. 500.\n");
  EXPECT_EQ(run.outcome, Outcome::kFailed);
  EXPECT_TRUE(run.message.starts_with("deck 'fuzz.dat' line 1: ")) << run.message;
  EXPECT_EQ(run.report, "");
}

// Every kept input, run once; the fuzz target aborts on the same conditions.
TEST(FuzzInputs, EveryKeptInputEndsInAnOutcomeOfTheProgram) {
  std::vector<std::filesystem::path> inputs;
  for (const char* dir : {"fuzz/corpus", "tests/fuzz/regressions"}) {
    for (const auto& entry : std::filesystem::directory_iterator(source_file(dir))) {
      if (entry.is_regular_file() && entry.path().extension() != ".md") {
        inputs.push_back(entry.path());
      }
    }
  }
  ASSERT_GT(inputs.size(), 10u) << "the kept fuzz corpus is missing";
  for (const auto& path : inputs) {
    SCOPED_TRACE(path.string());
    const std::string deck = read_file(path);
    const BoundedRun run = run_bounded(deck);
    EXPECT_EQ(run.report_fault, "");
    if (run.outcome == Outcome::kFailed) {
      EXPECT_NE(run.message, "");
    }
    // Layers simulated side by side change nothing that the run shows.
    const BoundedRun parallel = run_bounded(deck, Budget{}, 6);
    EXPECT_EQ(parallel.outcome, run.outcome);
    EXPECT_EQ(parallel.message, run.message);
    EXPECT_EQ(parallel.report, run.report);
  }
}

}  // namespace
}  // namespace swctt::fuzz
