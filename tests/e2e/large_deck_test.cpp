// A deck of many data sets runs in constant memory: nothing of a data set
// stays behind when the next one starts, so the peak resident size of the
// console program over 10,000 data sets is that of 100 data sets, and so is
// that of the scripted mode writing every result file, which writes each
// data set's rows, JSON and chart as it finishes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <vector>

#include "support/run_program.h"

#if defined(__SANITIZE_ADDRESS__)
#define SWCTT_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SWCTT_UNDER_ASAN 1
#endif
#endif

namespace swctt::test {
namespace {

// `count` data sets of one layer each, every one but the last with MORE = 1.
// A data set runs 10 injection, 5 soak and 10 production steps.
std::string deck_of(int count) {
  std::string deck;
  for (int i = 1; i <= count; ++i) {
    deck +=
        "0.25 500. 500. 0.1\n"
        "0.5 1.0 0.5 1.0\n"
        "4.0 100.0\n"
        "1000 " +
        std::string(i < count ? "1" : "0") +
        "\n"
        "1 10.0 0.25 0.5 0.2 0.1\n"
        "1.0 1.0 1\n";
  }
  return deck;
}

struct Measured {
  int status = -1;
  long peak_kib = 0;  // peak resident set size of the run, KiB
};

// Runs the program with `args` in `dir`, with a blank reply on its input
// (the console program with the deck as its argument opens the deck), and
// measures that child alone: wait4 gives its own usage, unlike
// RUSAGE_CHILDREN, which keeps the largest child seen so far.
Measured run_measured(const TempDir& dir, const std::vector<std::string>& args) {
  dir.write("reply", "\n");
  const std::string binary = swctt_binary();
  std::vector<std::string> storage{binary};
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : storage) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
    const int in = ::open("reply", O_RDONLY);
    const int out = ::open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0) ::_exit(126);
    ::dup2(in, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(out, STDERR_FILENO);
    ::execv(binary.c_str(), argv.data());
    ::_exit(127);
  }
  Measured measured;
  int status = 0;
  rusage usage{};
  if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid) return measured;
  measured.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  measured.peak_kib = usage.ru_maxrss;
  return measured;
}

// Number of data-set reports in a report: each starts with its R1 line,
// "1" in column 1 and "TINJ=" at column 20.
std::size_t data_set_reports(const std::string& report) {
  std::size_t count = 0;
  for (std::size_t at = 0; (at = report.find("1                  TINJ=", at)) != std::string::npos;
       ++at) {
    if (at == 0 || report[at - 1] == '\n') ++count;
  }
  return count;
}

// The peak resident size of the larger run is within `margin_kib` of the
// smaller one's (not checked under AddressSanitizer).
void expect_peak_within(const Measured& small, const Measured& large, long margin_kib) {
  ::testing::Test::RecordProperty("peak_kib_small", std::to_string(small.peak_kib));
  ::testing::Test::RecordProperty("peak_kib_large", std::to_string(large.peak_kib));
#ifdef SWCTT_UNDER_ASAN
  (void)margin_kib;
  GTEST_SKIP() << "under AddressSanitizer the resident size follows the allocator's "
                  "quarantine, not the program; the run itself was checked";
#else
  EXPECT_LE(large.peak_kib, small.peak_kib + margin_kib)
      << "smaller deck: " << small.peak_kib << " KiB, larger: " << large.peak_kib << " KiB";
#endif
}

TEST(LargeDeck, TenThousandDataSetsRunInTheMemoryOfAHundred) {
  TempDir small_dir;
  small_dir.write("deck.dat", deck_of(100));
  const Measured small = run_measured(small_dir, {"deck.dat"});
  ASSERT_EQ(small.status, 0);
  EXPECT_EQ(data_set_reports(small_dir.read("DUNMOL.OUT")), 100u);

  TempDir large_dir;
  large_dir.write("deck.dat", deck_of(10000));
  const Measured large = run_measured(large_dir, {"deck.dat"});
  ASSERT_EQ(large.status, 0);
  EXPECT_EQ(data_set_reports(large_dir.read("DUNMOL.OUT")), 10000u);

  // The margin, 1 MiB, is 100 bytes for each of the 9,900 further data sets:
  // far less than one step table (4 KB), so any table kept per data set
  // shows. Runs of the same deck differ by a few hundred KiB at most.
  expect_peak_within(small, large, 1024);
}

TEST(LargeDeck, EveryResultFileOfTenThousandDataSetsInTheMemoryOfOne) {
  // Two threads: each thread reads a few layers ahead, so the peak also
  // follows the number of cores.
  const std::vector<std::string> args{"--quiet",  "--threads", "2",      "--deck",
                                      "deck.dat", "--csv",     "run",    "--json",
                                      "run.json", "--plot",    "run.svg"};
  TempDir small_dir;
  small_dir.write("deck.dat", deck_of(1));
  const Measured small = run_measured(small_dir, args);
  ASSERT_EQ(small.status, 0);

  TempDir large_dir;
  large_dir.write("deck.dat", deck_of(10000));
  const Measured large = run_measured(large_dir, args);
  ASSERT_EQ(large.status, 0);
  EXPECT_EQ(data_set_reports(large_dir.read("DUNMOL.OUT")), 10000u);
  // The files hold every data set: the last one's rows end the tables.
  EXPECT_NE(large_dir.read("run-response.csv").find("\n10000,10,"), std::string::npos);
  EXPECT_NE(large_dir.read("run.svg").find("Data set 10000 of deck.dat"), std::string::npos);

  // Kept per data set, a step table of 10 steps in each file (some 2 KB)
  // would come to 20 MB; the margin, 2 MiB, is some 200 bytes a data set.
  expect_peak_within(small, large, 2048);
}

// A measured file of millions of short rows, far under the size cap, is
// refused at its 100,001st row in the memory of its text: its rows are
// never all taken. Kept, their places alone (24 bytes each) would come to
// more than 100 MB.
TEST(LargeMeasuredData, AFileOfMillionsOfRowsIsRefusedInTheMemoryOfItsText) {
  auto data_of = [](std::size_t rows) {
    std::string text = "QCUM,CA\n";
    text.reserve(rows * 10);
    for (std::size_t i = 1; i <= rows; ++i) text += std::to_string(i) + ",1\n";
    return text;
  };
  const std::vector<std::string> args{
      "fit", "--deck", source_file("docs/fit-example-base.dat").string(), "--data", "m.csv"};
  TempDir small_dir;
  small_dir.write("m.csv", data_of(100'001));
  const Measured small = run_measured(small_dir, args);
  EXPECT_EQ(small.status, 1);

  TempDir large_dir;
  const std::string large = data_of(6'000'000);
  large_dir.write("m.csv", large);
  const Measured large_run = run_measured(large_dir, args);
  EXPECT_EQ(large_run.status, 1);
  // The text (some 55 MB) is read whole; 8 MiB beyond it for the rest.
  expect_peak_within(small, large_run, static_cast<long>(large.size() / 1024) + 8192);
}

}  // namespace
}  // namespace swctt::test
