// A deck run in process into a report file and a results collector: the
// console program's report, byte for byte, whatever the thread count, and the
// report's lines up to a failure.
#include "api/run.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <sstream>
#include <string>

#include "api/deck.h"
#include "parallel/thread_pool.h"
#include "state/error.h"
#include "support/run_program.h"

namespace swctt {
namespace {

using test::source_file;
using test::TempDir;

// The console program's report of the deck file `deck`.
std::string console_report(const std::filesystem::path& deck, int& status) {
  TempDir dir;
  const auto run = test::run_with_pipes(test::swctt_binary(), {deck.string()}, "\n", dir.path());
  status = run.status;
  return dir.read("DUNMOL.OUT");
}

TEST(RunDeckText, WritesTheConsoleProgramsReport) {
  for (const char* deck : {"examples/two_layers.dat", "tests/e2e/decks/two_data_sets.dat"}) {
    SCOPED_TRACE(deck);
    int status = -1;
    const std::string expected = console_report(source_file(deck), status);
    ASSERT_EQ(status, 0);
    for (const unsigned threads : {1u, 2u, 5u}) {
      SCOPED_TRACE(threads);
      TempDir dir;
      ThreadPool pool(threads);
      RunSettings settings;
      settings.report = (dir.path() / "R.OUT").string();
      settings.pool = &pool;
      ResultsCollector collector;
      run_deck_text(test::read_file(source_file(deck)), deck, settings, collector);
      EXPECT_EQ(dir.read("R.OUT"), expected);
      ASSERT_FALSE(collector.data_sets().empty());
      EXPECT_FALSE(collector.data_sets().front().response.empty());
    }
  }
}

// A run that fails leaves the report as the console program leaves it: every
// line written before the failure.
TEST(RunDeckText, FailureKeepsTheLinesWrittenBefore) {
  TempDir dir;
  // Data set 2's only layer has no water (POR = 0).
  std::string failing = test::read_file(source_file("examples/two_layers.dat"));
  failing.replace(failing.find("10    0"), 7, "10    1");
  failing += "0.25 500. 500. 0.01\n0.5 1.0 5.0 3.0\n4.0 100.0\n10 0\n1 10.0 0 0.5 0.2 0.1\n1 1 1\n";
  const auto deck = dir.write("failing.dat", failing);
  int status = -1;
  const std::string expected = console_report(deck, status);
  ASSERT_EQ(status, 1);
  ASSERT_FALSE(expected.empty());

  RunSettings settings;
  settings.report = (dir.path() / "R.OUT").string();
  ResultsCollector collector;
  try {
    run_deck_text(failing, "failing.dat", settings, collector);
    FAIL() << "the run did not fail";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(),
                 "data set 2, layer 1: the layer holds no water to flow through "
                 "((1 - SOR) x H x POR = 0)");
  }
  EXPECT_EQ(dir.read("R.OUT"), expected);
}

TEST(RunDeckText, ReportThatCannotBeOpenedFailsBeforeTheRun) {
  RunSettings settings;
  settings.report = "/no/such/folder/R.OUT";
  ResultsCollector collector;
  const std::string deck = test::read_file(source_file("examples/two_layers.dat"));
  EXPECT_THROW(run_deck_text(deck, "d", settings, collector), Error);
  EXPECT_TRUE(collector.data_sets().empty());
}

// The file a deck was read from is never the report, by whatever name the
// report is given: the run fails before it writes, and the deck stays.
TEST(RunDeckText, RefusesTheDecksOwnFileAsTheReport) {
  TempDir dir;
  const std::string text = test::read_file(source_file("examples/two_layers.dat"));
  const auto path = dir.write("deck.dat", text);
  const Deck deck = read_deck_file(path.string());
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  ASSERT_TRUE(deck.file.has_value());
  EXPECT_EQ(*deck.file, (FileIdentity{info.st_dev, info.st_ino}));
  std::filesystem::create_symlink(path, dir.path() / "link.dat");
  for (const char* report : {"deck.dat", "link.dat"}) {
    SCOPED_TRACE(report);
    RunSettings settings;
    settings.report = (dir.path() / report).string();
    settings.deck_file = deck.file;
    ResultsCollector collector;
    EXPECT_THROW(run_deck_text(text, path.string(), settings, collector), Error);
    EXPECT_EQ(dir.read("deck.dat"), text);
  }
  // Text has no file of its own.
  std::istringstream in(text);
  EXPECT_FALSE(read_deck(in, "text").file.has_value());
}

}  // namespace
}  // namespace swctt
