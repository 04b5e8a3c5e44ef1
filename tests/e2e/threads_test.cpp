// The thread count of the built program: SWCTT_THREADS for every mode,
// --threads in the scripted mode and the fit; a bad count is a usage error
// before anything is read or written, and any good one gives the same bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace swctt::test {
namespace {

// Sets SWCTT_THREADS for the programs this test starts (each test runs in a
// process of its own), and unsets it afterwards.
class ThreadsVariable {
 public:
  explicit ThreadsVariable(const char* value) { ::setenv("SWCTT_THREADS", value, 1); }
  ~ThreadsVariable() { ::unsetenv("SWCTT_THREADS"); }
  ThreadsVariable(const ThreadsVariable&) = delete;
  ThreadsVariable& operator=(const ThreadsVariable&) = delete;
};

// A deck name longer than the console's 20 characters: the console program
// is given it as its first argument and a blank reply.
std::string deck_path() { return source_file("tests/e2e/decks/two_data_sets.dat").string(); }

TEST(Threads, ABadCountIsAUsageErrorBeforeAnythingIsDone) {
  struct Case {
    int line;
    const char* variable;  // nullptr: not set
    std::vector<std::string> args;
    std::string input;
    std::string message;
  };
  const std::string deck = deck_path();
  const Case cases[] = {
      {__LINE__, "0", {deck}, "\n", "SWCTT_THREADS: '0' is not a thread count"},
      {__LINE__, "many", {"--deck", deck}, "", "SWCTT_THREADS: 'many' is not a thread count"},
      {__LINE__,
       nullptr,
       {"--deck", deck, "--threads", "-3"},
       "",
       "--threads: '-3' is not a thread count"},
      {__LINE__,
       "2",
       {"--deck", deck, "--threads", "0"},
       "",
       "--threads: '0' is not a thread count"},
      {__LINE__,
       "1.5",
       {"fit", "--deck", deck, "--data", "nothing.csv"},
       "",
       "SWCTT_THREADS: '1.5' is not a thread count"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    if (c.variable != nullptr) ::setenv("SWCTT_THREADS", c.variable, 1);
    const ProgramResult result = run_with_pipes(swctt_binary(), c.args, c.input, dir.path());
    ::unsetenv("SWCTT_THREADS");
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    // Nothing asked, nothing written: the console program stops before its prompt.
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(dir.exists("DUNMOL.OUT"));
  }
}

TEST(Threads, AnyCountGivesTheSameBytes) {
  const std::string deck = deck_path();
  std::string console_report;
  {
    TempDir dir;
    const ThreadsVariable one("1");
    const ProgramResult console = run_with_pipes(swctt_binary(), {deck}, "\n", dir.path());
    ASSERT_EQ(console.status, 0) << console.err;
    console_report = dir.read("DUNMOL.OUT");
    ASSERT_FALSE(console_report.empty());
  }
  for (const char* threads : {"2", "7", "64"}) {
    SCOPED_TRACE(threads);
    TempDir dir;
    {
      const ThreadsVariable many(threads);
      const ProgramResult console = run_with_pipes(swctt_binary(), {deck}, "\n", dir.path());
      EXPECT_EQ(console.status, 0) << console.err;
      EXPECT_EQ(dir.read("DUNMOL.OUT"), console_report);
    }
    const ProgramResult scripted = run_with_pipes(
        swctt_binary(),
        {"--deck", deck, "--report", "s.out", "--threads", threads, "--json", "s.json"}, "",
        dir.path());
    EXPECT_EQ(scripted.status, 0) << scripted.err;
    EXPECT_EQ(dir.read("s.out"), console_report);
    const ProgramResult single = run_with_pipes(
        swctt_binary(), {"--deck", deck, "--report", "1.out", "--threads", "1", "--json", "1.json"},
        "", dir.path());
    EXPECT_EQ(single.out, scripted.out);
    EXPECT_EQ(dir.read("1.json"), dir.read("s.json"));
  }
}

}  // namespace
}  // namespace swctt::test
