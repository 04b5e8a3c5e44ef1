// A deck of many data sets runs in constant memory: nothing of a data set
// stays behind when the next one starts, so the peak resident size of the
// console program over 10,000 data sets is that of 100 data sets.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <string>

#include "support/run_program.h"

#if defined(__SANITIZE_ADDRESS__)
#define SWCTT_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SWCTT_UNDER_ASAN 1
#endif
#endif

namespace swctt::testing {
namespace {

// `count` data sets of one layer each, every one but the last with MORE = 1.
// A data set runs 10 injection, 5 soak and 10 production steps.
std::string deck_of(int count) {
  std::string deck;
  for (int i = 1; i <= count; ++i) {
    deck += "0.25 500. 500. 0.1\n"
            "0.5 1.0 0.5 1.0\n"
            "4.0 100.0\n"
            "1000 " + std::string(i < count ? "1" : "0") + "\n"
            "1 10.0 0.25 0.5 0.2 0.1\n"
            "1.0 1.0 1\n";
  }
  return deck;
}

struct Measured {
  int status = -1;
  long peak_kib = 0;  // peak resident set size of the run, KiB
};

// Runs the console program on `deck` in `dir` (blank reply, the deck as the
// argument) and measures that child alone: wait4 gives its own usage, unlike
// RUSAGE_CHILDREN, which keeps the largest child seen so far.
Measured run_measured(const TempDir& dir, const std::string& deck) {
  dir.write("reply", "\n");
  const std::string binary = swctt_binary();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
    const int in = ::open("reply", O_RDONLY);
    const int out = ::open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0) ::_exit(126);
    ::dup2(in, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(out, STDERR_FILENO);
    ::execl(binary.c_str(), binary.c_str(), deck.c_str(), static_cast<char*>(nullptr));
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

TEST(LargeDeck, TenThousandDataSetsRunInTheMemoryOfAHundred) {
  TempDir small_dir;
  small_dir.write("deck.dat", deck_of(100));
  const Measured small = run_measured(small_dir, "deck.dat");
  ASSERT_EQ(small.status, 0);
  EXPECT_EQ(data_set_reports(small_dir.read("DUNMOL.OUT")), 100u);

  TempDir large_dir;
  large_dir.write("deck.dat", deck_of(10000));
  const Measured large = run_measured(large_dir, "deck.dat");
  ASSERT_EQ(large.status, 0);
  EXPECT_EQ(data_set_reports(large_dir.read("DUNMOL.OUT")), 10000u);

  RecordProperty("peak_kib_100", std::to_string(small.peak_kib));
  RecordProperty("peak_kib_10000", std::to_string(large.peak_kib));
#ifdef SWCTT_UNDER_ASAN
  GTEST_SKIP() << "under AddressSanitizer the resident size follows the allocator's "
                  "quarantine, not the program; the run itself was checked";
#else
  // The margin, 1 MiB, is 100 bytes for each of the 9,900 further data sets:
  // far less than one step table (4 KB), so any table kept per data set
  // shows. Runs of
  // the same deck differ by a few hundred KiB at most.
  EXPECT_LE(large.peak_kib, small.peak_kib + 1024)
      << "100 data sets: " << small.peak_kib << " KiB, 10,000: " << large.peak_kib << " KiB";
#endif
}

}  // namespace
}  // namespace swctt::testing
