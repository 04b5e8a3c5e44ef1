// Limits of the machine and signals at awkward moments: threads that cannot
// be started, counts whose memory no run can hold, a console reply that is
// no line, and a stop signal while the run waits on a pipe or checks a deck.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/run_program.h"

// A sanitizer's runtime reserves far more address space than a limit of a
// few GB leaves.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SWCTT_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SWCTT_UNDER_SANITIZER 1
#endif
#endif

namespace swctt::test {
namespace {

namespace fs = std::filesystem;

std::string example_deck() { return read_file(source_file("examples/two_layers.dat")); }

// A shell command line: `program` and its arguments, each quoted.
std::string quoted(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& word : words) line += " '" + word + "'";
  return line;
}

// With 3 GB of address space and 2 GB stacks, one thread beside the calling
// one fits, a second does not: the run goes on with one, says so, and its
// results are those of any number of threads.
TEST(Limits, ThreadsThatCannotBeStartedLeaveFewerAndANote) {
#ifdef SWCTT_UNDER_SANITIZER
  GTEST_SKIP() << "a sanitizer's runtime does not start under an address-space limit";
#endif
  const std::string fit_data = source_file("docs/fit-example-measured.csv").string();
  const std::string fit_deck = source_file("docs/fit-example-base.dat").string();
  struct Case {
    int line;
    std::vector<std::string> args;
    int status;
    std::string result;  ///< a file the run writes, the same with one thread
  };
  const Case cases[] = {
      {__LINE__, {"--deck", "deck.dat", "--report", "r.out"}, 0, "r.out"},
      {__LINE__, {"fit", "--deck", fit_deck, "--data", fit_data, "--out", "f"}, 0, "f-fit.csv"},
      {__LINE__, {"design", "--deck", "deck.dat", "--check", "4", "--out", "d"}, 0, "d-design.csv"},
      {__LINE__, {"check", "--deck", "deck.dat", "--json", "c.json"}, 4, "c.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    dir.write("deck.dat", example_deck());
    std::vector<std::string> args{swctt_binary()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"--threads", "4"});
    const ProgramResult limited = run_with_pipes(
        "/bin/sh", {"-c", "ulimit -v 3000000 && ulimit -s 2000000 && exec" + quoted(args)}, "",
        dir.path());
    EXPECT_EQ(limited.status, c.status) << limited.err;
    EXPECT_NE(limited.err.find("swctt: note: only 1 of 4 threads could be started (Resource "
                               "temporarily unavailable); the run goes on with 1, with the same "
                               "results\n"),
              std::string::npos)
        << limited.err;
    const std::string written = dir.read(c.result);
    ASSERT_FALSE(written.empty());
    args.back() = "1";
    const ProgramResult one =
        run_with_pipes(args.front(), {args.begin() + 1, args.end()}, "", dir.path());
    EXPECT_EQ(one.status, c.status) << one.err;
    EXPECT_TRUE(dir.read(c.result) == written);
  }
}

TEST(Limits, ACountWhoseMemoryNoRunCanHoldIsRefused) {
  TempDir dir;
  const ProgramResult r =
      run_with_pipes(swctt_binary(),
                     {"fit", "--deck", source_file("docs/fit-example-base.dat").string(), "--data",
                      source_file("docs/fit-example-measured.csv").string(), "--out", "w",
                      "--posterior", "--walkers", "10000000"},
                     "", dir.path());
  EXPECT_EQ(r.status, 2);
  // 10^7 walkers x 3000 steps x (SOR, RATEK and the density) x 8 bytes.
  EXPECT_NE(
      r.err.find("swctt fit: --walkers 10000000: a chain of 10000000 walkers x 3000 steps x 3 "
                 "numbers would take 720 GB, more than the 1 GiB a run may hold"),
      std::string::npos)
      << r.err;
}

// A short chain of many walkers: its numbers fit (200,000 x 100 x 3 x 8
// bytes = 480 MB), the walkers' models, 64 KiB each, do not: 13.1 GB.
TEST(Limits, WalkersWhoseModelsNoRunCanHoldAreRefused) {
  TempDir dir;
  const ProgramResult r =
      run_with_pipes(swctt_binary(),
                     {"fit", "--deck", source_file("docs/fit-example-base.dat").string(), "--data",
                      source_file("docs/fit-example-measured.csv").string(), "--out", "w",
                      "--posterior", "--walkers", "200000", "--steps", "100"},
                     "", dir.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("swctt fit: --walkers 200000: 200000 walkers, each with its own model of "
                       "some 64 KB, would take 13.1 GB, more than the 1 GiB a run may hold"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(dir.exists("w-fit.json"));
}

TEST(Limits, AConsoleReplyThatIsNoLineEndsTheProgram) {
  TempDir dir;
  const ProgramResult r = run_with_pipes(
      "/bin/sh", {"-c", "exec" + quoted({swctt_binary()}) + " </dev/zero"}, "", dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "swctt: console: the reply is no line: more than 1 MiB without a line end\r\n");
  EXPECT_FALSE(dir.exists("DUNMOL.OUT"));
}

// One SIGTERM ends a run that waits in the kernel: opening a FIFO deck that
// no one writes, opening a FIFO report that no one reads, writing a report
// into a pipe whose reader reads nothing.
TEST(Signals, OneStopEndsARunWaitingOnAPipe) {
  struct Case {
    int line;
    std::vector<std::string> args;
    std::vector<std::string> waits;  ///< where the program waits
    bool reader;                     ///< the test holds the FIFO open for reading
  };
  const Case cases[] = {
      {__LINE__,
       {"--quiet", "--deck", "fifo", "--report", "r.out"},
       {"wait_for_partner", "fifo_open"},
       false},
      {__LINE__,
       {"--quiet", "--deck", "deck.dat", "--report", "fifo"},
       {"wait_for_partner", "fifo_open"},
       false},
      {__LINE__,
       {"--quiet", "--deck", "deck.dat", "--report", "fifo"},
       {"anon_pipe_write", "pipe_write", "pipe_wait"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    // A deck of many data sets: its report is far larger than a pipe holds.
    std::string deck = example_deck();
    deck.replace(deck.find("10    0"), 7, "10    1");
    std::string decks;
    for (int i = 0; i < 40; ++i) decks += deck;
    dir.write("deck.dat", decks);
    ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
    const int reader = c.reader ? ::open((dir.path() / "fifo").c_str(), O_RDONLY | O_NONBLOCK) : -1;
    BackgroundProgram run(swctt_binary(), c.args, dir.path());
    EXPECT_TRUE(run.wait_until_blocked(c.waits));
    run.signal(SIGTERM);
    EXPECT_EQ(run.wait(), 143);
    EXPECT_EQ(dir.read("stderr"), "swctt: stopped by SIGTERM\n");
    if (reader >= 0) ::close(reader);
  }
}

// One SIGTERM ends a run whose standard output is a pipe that no one reads,
// with the stop's status and message alone, though the pipe stays full.
TEST(Signals, OneStopEndsARunWritingToAFullStandardOutput) {
  struct Case {
    int line;
    std::vector<std::string> args;
    std::string stopped;  ///< the last line on standard error
  };
  const Case cases[] = {
      {__LINE__, {"--deck", "deck.dat", "--report", "r.out"}, "swctt: stopped by SIGTERM\n"},
      {__LINE__, {"check", "--deck", "deck.dat"}, "swctt check: stopped by SIGTERM\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    // 2000 data sets: their summaries and findings fill a pipe many times.
    std::string deck = example_deck();
    std::string more = deck;
    more.replace(more.find("10    0"), 7, "10    1");
    std::string decks;
    for (int i = 0; i < 2000; ++i) decks += more;
    dir.write("deck.dat", decks + deck);
    // The program's standard output: a FIFO the test holds open and never reads.
    ASSERT_EQ(::mkfifo((dir.path() / "stdout").c_str(), 0600), 0);
    const int reader = ::open((dir.path() / "stdout").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    BackgroundProgram run(swctt_binary(), c.args, dir.path());
    EXPECT_TRUE(run.wait_until_blocked({"anon_pipe_write", "pipe_write", "pipe_wait"}));
    run.signal(SIGTERM);
    const auto sent = std::chrono::steady_clock::now();
    EXPECT_EQ(run.wait(), 143);
    EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(10));
    const std::string err = dir.read("stderr");
    EXPECT_TRUE(err.ends_with(c.stopped))
        << err.substr(err.size() - std::min<std::size_t>(err.size(), 300));
    EXPECT_EQ(err.find("standard output cannot be written"), std::string::npos);
    ::close(reader);
  }
}

// A large posterior's step runs a model for each of its walkers, seconds on
// one thread: a stop ends it at once, not after the step.
TEST(Signals, OneStopEndsALargePosteriorAtOnce) {
  TempDir dir;
  // A time step of 0.003 days makes a model run about 1 ms: 2000 walkers
  // take about 2.5 s to start, and as long again for each step.
  std::string deck = read_file(source_file("docs/fit-example-base.dat"));
  deck.replace(deck.find("0.01 "), 5, "0.003");
  dir.write("deck.dat", deck);
  BackgroundProgram fit(
      swctt_binary(),
      {"fit", "--deck", "deck.dat", "--data", source_file("docs/fit-example-measured.csv").string(),
       "--out", "p", "--posterior", "--walkers", "2000", "--steps", "100", "--threads", "1"},
      dir.path());
  // Past the walkers' starts, into the sampler's first steps.
  std::this_thread::sleep_for(std::chrono::milliseconds(3500));
  fit.signal(SIGINT);
  const auto sent = std::chrono::steady_clock::now();
  EXPECT_EQ(fit.wait(), 130);
  EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(1500));
  EXPECT_NE(dir.read("stderr").find("swctt fit: stopped by SIGINT\n"), std::string::npos)
      << dir.read("stderr");
  EXPECT_FALSE(dir.exists("p-posterior.csv"));
}

TEST(Signals, AStoppedCheckCleansUpAndSaysSo) {
  TempDir dir;
  // A deck of many data sets, each studied for convergence: time to stop it.
  std::string deck = example_deck();
  deck.replace(deck.find("10    0"), 7, "10    1");
  std::string decks;
  for (int i = 0; i < 2000; ++i) decks += deck;
  dir.write("deck.dat", decks);
  BackgroundProgram check(swctt_binary(),
                          {"check", "--deck", "deck.dat", "--convergence", "--json", "c.json"},
                          dir.path());
  ASSERT_TRUE(check.wait_for_file(".c.json.swctt-part", 0));
  check.signal(SIGTERM);
  EXPECT_EQ(check.wait(), 143);
  EXPECT_EQ(dir.read("stderr"), "swctt check: stopped by SIGTERM\n");
  EXPECT_FALSE(dir.exists(".c.json.swctt-part"));
  EXPECT_FALSE(dir.exists("c.json"));
}

}  // namespace
}  // namespace swctt::test
