// File-system faults and damaged decks, end to end: each ends the run with
// exit status 1 and one message on standard error that names the file and
// the kind of failure, and the report keeps every line written before it.
// (In the console program a deck that cannot be opened is a silent stop by
// design; the scripted mode refuses it with a message.)
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/file_size_cap.h"
#include "support/run_program.h"

namespace swctt::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStop = "Stop - Program terminated.\r\n";

std::string example_deck() { return read_file(source_file("examples/two_layers.dat")); }

// The console program on the deck `deck` of `dir`, named in the reply; as
// `user` when given.
ProgramResult run_console(const TempDir& dir, const std::string& deck,
                          const std::optional<UserIds>& user = std::nullopt) {
  return run_with_pipes(swctt_binary(), {}, deck + "\n", dir.path(), user);
}

// The scripted mode with `args` after `--quiet`, in `dir`; as `user` when given.
ProgramResult run_scripted(const TempDir& dir, std::vector<std::string> args,
                           const std::optional<UserIds>& user = std::nullopt) {
  args.insert(args.begin(), "--quiet");
  return run_with_pipes(swctt_binary(), args, "", dir.path(), user);
}

// A test folder for the permission tests: its files belong to the user the
// program then runs as, "nobody" when the tests run as root (who may read
// and write any file), or the tests' own user.
class OwnedDir {
 public:
  OwnedDir() : user_(unprivileged_user()) {}
  const TempDir& dir() const { return dir_; }
  const std::optional<UserIds>& user() const { return user_; }
  // Hands the folder and its files to the user (after they are written).
  void hand_over() const {
    if (user_) give_to(dir_.path(), *user_);
  }

 private:
  TempDir dir_;
  std::optional<UserIds> user_;
};

/// What a run of a deck left: its console and its report.
struct DeckRun {
  ProgramResult result;
  std::string report;
};

// Runs the deck text `deck`, as deck.dat, in the console program or in the
// scripted mode.
DeckRun run_deck_text(const std::string& deck, bool scripted) {
  TempDir dir;
  dir.write("deck.dat", deck);
  DeckRun run{scripted ? run_scripted(dir, {"--deck", "deck.dat"}) : run_console(dir, "deck.dat"),
              ""};
  run.report = dir.read("DUNMOL.OUT");
  return run;
}

// The report of the example deck, from a run with nothing in its way.
std::string example_report() {
  const DeckRun run = run_deck_text(example_deck(), false);
  EXPECT_EQ(run.result.status, 0) << run.result.err;
  return run.report;
}

enum Mode { kConsole, kScripted };

// The one message of a failed run: "swctt: " + what it names + ... + the
// system's reason, one line ended by CR LF in the console program, by LF in
// the scripted mode.
void expect_failure(Mode mode, const ProgramResult& result, const std::string& names, int error) {
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.err.starts_with("swctt: " + names)) << result.err;
  EXPECT_NE(result.err.find(std::strerror(error)), std::string::npos) << result.err;
  EXPECT_TRUE(result.err.ends_with(mode == kConsole ? "\r\n" : "\n")) << result.err;
  EXPECT_EQ(result.err.find('\r'), mode == kConsole ? result.err.size() - 2 : std::string::npos);
  EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line: " << result.err;
  EXPECT_EQ(result.out.find(kStop), std::string::npos) << result.out;
}

TEST(ReportFault, AFullDeviceFailsAtTheFirstRecord) {
  if (!fs::is_character_file("/dev/full")) GTEST_SKIP() << "this system has no /dev/full";
  TempDir dir;
  dir.write("deck.dat", example_deck());
  fs::create_symlink("/dev/full", dir.path() / "DUNMOL.OUT");
  expect_failure(kConsole, run_console(dir, "deck.dat"), "report file 'DUNMOL.OUT'", ENOSPC);

  const auto scripted = run_scripted(dir, {"--deck", "deck.dat", "--report", "/dev/full"});
  expect_failure(kScripted, scripted, "report file '/dev/full'", ENOSPC);
}

TEST(ReportFault, ADeviceThatFillsUpKeepsEveryLineWrittenBeforeIt) {
  const std::string full = example_report();
  ASSERT_GT(full.size(), 2000u);
  // The first record goes out alone (its line and two empty lines), the
  // rest when the report is closed: caps inside the first record, right
  // after it, at a later line end and inside a later line, and one byte
  // short of the whole report.
  const std::size_t first_record = full.find("\r\n\r\n\r\n") + 6;
  const std::size_t caps[] = {10, first_record, full.find("\r\n", 1000) + 2, 1001, full.size() - 1};
  for (const std::size_t cap : caps) {
    SCOPED_TRACE(::testing::Message() << "device full after " << cap << " bytes");
    // The report ends at the last line end within the cap. SIGXFSZ, ignored
    // or not, ends nothing: the program ignores it.
    const std::size_t line_end = full.rfind("\r\n", cap - 2);
    const std::string kept = line_end == std::string::npos ? "" : full.substr(0, line_end + 2);
    for (const bool signal_ignored : {true, false}) {
      SCOPED_TRACE(signal_ignored ? "SIGXFSZ ignored" : "SIGXFSZ at its default");
      for (const Mode mode : {kConsole, kScripted}) {
        TempDir dir;
        dir.write("deck.dat", example_deck());
        ProgramResult result;
        {
          const FileSizeCap device(cap, signal_ignored);
          result = mode == kConsole ? run_console(dir, "deck.dat")
                                    : run_scripted(dir, {"--deck", "deck.dat"});
        }
        expect_failure(mode, result, "report file 'DUNMOL.OUT' cannot be written", EFBIG);
        EXPECT_EQ(dir.read("DUNMOL.OUT"), kept);
      }
    }
  }
}

TEST(ReportFault, AReportFileThatCannotBeOpened) {
  {
    TempDir dir;  // a directory in its place: refused even to root
    dir.write("deck.dat", example_deck());
    fs::create_directory(dir.path() / "DUNMOL.OUT");
    expect_failure(kConsole, run_console(dir, "deck.dat"), "report file 'DUNMOL.OUT'", EISDIR);
  }
  {
    TempDir dir;  // a link into a directory that does not exist
    dir.write("deck.dat", example_deck());
    fs::create_symlink("gone/DUNMOL.OUT", dir.path() / "DUNMOL.OUT");
    expect_failure(kConsole, run_console(dir, "deck.dat"), "report file 'DUNMOL.OUT'", ENOENT);
  }
  {
    TempDir dir;
    dir.write("deck.dat", example_deck());
    const auto result = run_scripted(dir, {"--deck", "deck.dat", "--report", "gone/r.out"});
    expect_failure(kScripted, result, "report file 'gone/r.out'", ENOENT);
    EXPECT_FALSE(dir.exists("gone"));
  }
}

// As root the program runs as "nobody" here: root may write any file.
TEST(ReportFault, AReportFileWithoutWritePermission) {
  const char* old_report = "old report\r\n";
  {
    const OwnedDir owned;
    const TempDir& dir = owned.dir();
    dir.write("deck.dat", example_deck());
    dir.write("DUNMOL.OUT", old_report);
    owned.hand_over();
    fs::permissions(dir.path() / "DUNMOL.OUT", fs::perms::owner_read);
    const auto result = run_console(dir, "deck.dat", owned.user());
    if (result.status == kCannotRunAs) GTEST_SKIP() << "'nobody' cannot run the program here";
    expect_failure(kConsole, result, "report file 'DUNMOL.OUT'", EACCES);
    EXPECT_EQ(dir.read("DUNMOL.OUT"), old_report);
  }
  {
    const OwnedDir owned;  // a folder that refuses new files
    const TempDir& dir = owned.dir();
    dir.write("deck.dat", example_deck());
    fs::create_directory(dir.path() / "locked");
    owned.hand_over();
    fs::permissions(dir.path() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const auto result =
        run_scripted(dir, {"--deck", "deck.dat", "--report", "locked/r.out"}, owned.user());
    fs::permissions(dir.path() / "locked", fs::perms::owner_all);
    expect_failure(kScripted, result, "report file 'locked/r.out'", EACCES);
  }
}

TEST(DeckFault, ADeckThatCannotBeOpenedIsRefusedInTheScriptedMode) {
  TempDir dir;
  fs::create_directory(dir.path() / "decks");
  expect_failure(kScripted, run_scripted(dir, {"--deck", "decks"}), "deck 'decks'", EISDIR);
  expect_failure(kScripted, run_scripted(dir, {"--deck", "missing.dat"}), "deck 'missing.dat'",
                 ENOENT);
  EXPECT_FALSE(dir.exists("DUNMOL.OUT"));
}

// As root the program runs as "nobody" here: root may read any file.
TEST(DeckFault, AnUnreadableDeck) {
  const OwnedDir owned;
  const TempDir& dir = owned.dir();
  dir.write("deck.dat", example_deck());
  owned.hand_over();
  fs::permissions(dir.path() / "deck.dat", fs::perms::none);

  // The console program: a silent stop, the report file untouched.
  const auto console = run_console(dir, "deck.dat", owned.user());
  if (console.status == kCannotRunAs) GTEST_SKIP() << "'nobody' cannot run the program here";
  EXPECT_EQ(console.status, 0);
  EXPECT_EQ(console.out, std::string("INPUT FILE NAME : \r\n") + kStop);
  EXPECT_EQ(console.err, "");
  EXPECT_FALSE(dir.exists("DUNMOL.OUT"));

  expect_failure(kScripted, run_scripted(dir, {"--deck", "deck.dat"}, owned.user()),
                 "deck 'deck.dat'", EACCES);
  EXPECT_FALSE(dir.exists("DUNMOL.OUT"));
}

// The line a message names when the deck ends too early: the deck's last
// line, the one that holds its last character.
int last_line(const std::string& deck) {
  const std::string body = deck.ends_with('\n') ? deck.substr(0, deck.size() - 1) : deck;
  return 1 + static_cast<int>(std::count(body.begin(), body.end(), '\n'));
}

TEST(DeckFault, ADeckEndingInsideARecordKeepsTheLinesBefore) {
  const std::string deck = example_deck();
  const std::string full = example_report();
  struct Cut {
    const char* after;  // the deck is cut after the last place of this text
    const char* then;   // and this is added
  };
  // Inside deck record 1; inside record 4; inside the first layer's record 1
  // (the report then holds R1); inside the second layer's record 2 (the
  // first layer's lines written); and after a line end and blank lines that
  // leave LAST unread.
  const Cut cuts[] = {
      {"0.25  500.", ""},       {"10  ", ""}, {"1  10.0  0.25", ""}, {"0.4  0.4  ", ""},
      {"0.4  0.4", "\n\n  \n"},
  };
  for (const auto& cut : cuts) {
    const std::size_t at = deck.rfind(cut.after);
    ASSERT_NE(at, std::string::npos) << cut.after;
    const std::string truncated = deck.substr(0, at + std::strlen(cut.after)) + cut.then;
    SCOPED_TRACE(::testing::PrintToString(truncated.substr(at)));
    for (const bool scripted : {false, true}) {
      SCOPED_TRACE(scripted ? "scripted mode" : "console program");
      const auto [result, report] = run_deck_text(truncated, scripted);
      EXPECT_EQ(result.status, 1);
      EXPECT_TRUE(result.err.starts_with("swctt: deck 'deck.dat' line " +
                                         std::to_string(last_line(truncated)) + ": "))
          << result.err;
      // Whole lines of the full report, in order, up to the failure.
      EXPECT_TRUE(full.starts_with(report)) << report;
      EXPECT_TRUE(report.empty() || report.ends_with("\r\n"));
    }
  }
}

TEST(DeckFault, ADeckEndingInsideTheSecondDataSetKeepsTheWholeFirstReport) {
  // The example deck with MORE = 1, then half of the next deck record 1.
  std::string deck = example_deck();
  const std::size_t more = deck.find("10    0");
  ASSERT_NE(more, std::string::npos);
  deck.replace(more, 7, "10    1");
  if (!deck.ends_with('\n')) deck += '\n';
  deck += "0.25  500.\n";
  const std::string first_report = example_report();
  for (const bool scripted : {false, true}) {
    SCOPED_TRACE(scripted ? "scripted mode" : "console program");
    const auto [result, report] = run_deck_text(deck, scripted);
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.starts_with("swctt: deck 'deck.dat' line 9: ")) << result.err;
    // MORE is not shown in the report: the first data set's report is the
    // example's, whole.
    EXPECT_EQ(report, first_report);
  }
}

// The values of the example deck, one record a line, without its remarks.
const char* const kExampleRecords[] = {
    "0.25  500.  500.  0.01",
    "0.5   1.0   5.0   3.0",
    "4.0   100.0",
    "10    0",
    "1  10.0  0.25  0.5  0.2   0.1",
    "0.6  0.6  0",
    "2   8.0  0.20  0.5  0.25  0.1",
    "0.4  0.4  1",
};

std::string example_with_remark(const std::string& remark) {
  std::string deck;
  for (const char* record : kExampleRecords) deck += record + remark + "\n";
  return deck;
}

TEST(DeckFault, NulAndInvalidUtf8InRemarksArePassedOver) {
  // After the last value of each record, the rest of the line is passed
  // over whatever its bytes: the report is that of the deck without remarks.
  const std::string remarks[] = {
      std::string("  \0 remark", 10),
      std::string(" \0\0\0", 4),
      "  \xFF\xFE not UTF-8",
      "\t\xC3\x28 \xE2\x82 broken sequences \xC3",
  };
  const DeckRun plain = run_deck_text(example_with_remark(""), false);
  ASSERT_EQ(plain.result.status, 0);
  ASSERT_NE(plain.report, "");
  for (const auto& remark : remarks) {
    SCOPED_TRACE(::testing::PrintToString(remark));
    for (const bool scripted : {false, true}) {
      SCOPED_TRACE(scripted ? "scripted mode" : "console program");
      const auto [result, report] = run_deck_text(example_with_remark(remark), scripted);
      EXPECT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(report, plain.report);
    }
  }
}

TEST(DeckFault, NulOrInvalidUtf8InsideAValueIsAnInvalidValue) {
  const std::string values[] = {
      std::string("50\0", 3), std::string("5\0", 2) + "0", "50\xFF",
      std::string("\xC3") + "5",  // a lead byte without its continuation
  };
  for (const auto& value : values) {
    SCOPED_TRACE(::testing::PrintToString(value));
    std::string deck = example_deck();
    deck.replace(deck.find("500."), 4, value);  // QITOT, on line 1
    for (const bool scripted : {false, true}) {
      SCOPED_TRACE(scripted ? "scripted mode" : "console program");
      const auto [result, report] = run_deck_text(deck, scripted);
      EXPECT_EQ(result.status, 1);
      EXPECT_TRUE(result.err.starts_with("swctt: deck 'deck.dat' line 1: ")) << result.err;
      // The message shows the bytes, not the raw NUL or the broken sequence.
      EXPECT_EQ(result.err.find('\0'), std::string::npos);
      EXPECT_NE(result.err.find("\\x"), std::string::npos) << result.err;
      EXPECT_EQ(report, "");
    }
  }
}

// CINJ = 1E35: the produced amounts pass the largest real, and the ratio of
// the moments is Infinity / Infinity. The report shows NaN where the BETAs
// go, as the formatter writes any value; the run is a failure with that
// cause in every mode, after the data set's report.
TEST(WrongResults, ABetaThatIsNoNumberFailsTheRunInEveryMode) {
  std::string deck = example_deck();
  deck.replace(deck.find("100.0"), 5, "1E35 ");
  const std::string cause =
      "data set 1: the calculated BETA is not a number: SUMQA exceeds the largest real";
  TempDir dir;
  dir.write("deck.dat", deck);
  const ProgramResult console = run_console(dir, "deck.dat");
  const std::string report = dir.read("DUNMOL.OUT");
  EXPECT_EQ(console.status, 1);
  EXPECT_TRUE(console.err.starts_with("swctt: " + cause)) << console.err;
  EXPECT_TRUE(console.err.ends_with("\r\n"));
  EXPECT_EQ(console.out.find(kStop), std::string::npos);
  // The whole report of the data set, to the tail's last line.
  EXPECT_NE(report.find("CALCULATED BETA =            NaN"), std::string::npos);
  EXPECT_NE(report.find("THE ANALYTICALLY CONTINUED VALUE OF BETA IS             NaN"),
            std::string::npos);
  EXPECT_TRUE(report.ends_with("***  THIS VALUE ASSUMES THE TAIL IS EXPONENTIAL  ***\r\n\r\n\r\n"));

  const ProgramResult scripted = run_with_pipes(
      swctt_binary(), {"--deck", "deck.dat", "--report", "s.out", "--json", "s.json"}, "",
      dir.path());
  EXPECT_EQ(scripted.status, 1);
  EXPECT_NE(scripted.err.find("swctt: " + cause), std::string::npos) << scripted.err;
  EXPECT_EQ(dir.read("s.out"), report);
  // The summary and the JSON carry the cause, and no BETA.
  EXPECT_TRUE(scripted.out.starts_with("data set 1: no BETA: the calculated BETA is not a number"))
      << scripted.out;
  EXPECT_EQ(scripted.out.find("nan"), std::string::npos) << scripted.out;
  const std::string json = dir.read("s.json");
  EXPECT_NE(json.find("\"calculated_beta\": null"), std::string::npos);
  EXPECT_NE(json.find("\"beta_cause\": \"the calculated BETA is not a number"), std::string::npos)
      << json;

  const ProgramResult check =
      run_with_pipes(swctt_binary(), {"check", "--deck", "deck.dat"}, "", dir.path());
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.out.find("warning no-beta: no BETA: the calculated BETA is not a number"),
            std::string::npos)
      << check.out;
  EXPECT_NE(check.err.find("swctt check: " + cause), std::string::npos) << check.err;

  const ProgramResult fit =
      run_with_pipes(swctt_binary(),
                     {"fit", "--deck", "deck.dat", "--data",
                      source_file("docs/fit-example-measured.csv").string(), "--out", "f"},
                     "", dir.path());
  EXPECT_EQ(fit.status, 1);
  EXPECT_NE(fit.err.find(cause), std::string::npos) << fit.err;
}

// A PARTK drawn from N(4, 1E30) leaves no draw the model can run: the
// uncertainty is refused (status 3), with the reason and no shares of a
// variance; the fit's own files are written. The solver's log stays out of
// standard error.
TEST(WrongResults, AnUncertaintyWhoseDrawsFailIsRefused) {
  TempDir dir;
  const ProgramResult fit =
      run_with_pipes(swctt_binary(),
                     {"fit", "--deck", source_file("docs/fit-example-base.dat").string(), "--data",
                      source_file("docs/fit-example-measured.csv").string(), "--out", "u",
                      "--uncertain", "PARTK=4:1e30", "--bootstrap", "5"},
                     "", dir.path());
  EXPECT_EQ(fit.status, 3);
  EXPECT_EQ(fit.err,
            "swctt fit: the uncertainty is refused: 5 of 5 draws of the Monte Carlo loop failed, "
            "more than 10 %; the first: the model cannot be run at the fitted values: data set 1: "
            "no production step was recorded, so BETA cannot be calculated\n");
  EXPECT_EQ(fit.out.find("share of the variance"), std::string::npos) << fit.out;
  EXPECT_TRUE(dir.exists("u-fit.json"));
  EXPECT_FALSE(dir.exists("u-ensemble.csv"));
}

// The console program ends every line with CR LF, its messages on standard
// error included; the scripted mode and the commands end theirs with LF.
TEST(Messages, EachModeEndsItsStandardErrorLinesItsOwnWay) {
  struct Case {
    int line;
    bool console;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {__LINE__, true, {}},
      {__LINE__, false, {"--deck", "deck.dat", "--report", "r.out"}},
      {__LINE__, false, {"check", "--deck", "deck.dat"}},
      {__LINE__, false, {"fit", "--deck", "deck.dat", "--data", "missing.csv"}},
      {__LINE__, false, {"design", "--deck", "deck.dat"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    // A deck that ends inside its first record.
    dir.write("deck.dat", "0.25  500.\n");
    const ProgramResult r = run_with_pipes(swctt_binary(), c.args, "deck.dat\n", dir.path());
    EXPECT_EQ(r.status, 1);
    ASSERT_TRUE(r.err.ends_with("\n")) << r.err;
    std::size_t lines = 0, crlf = 0;
    for (std::size_t i = 0; i < r.err.size(); ++i) {
      if (r.err[i] != '\n') continue;
      ++lines;
      if (i > 0 && r.err[i - 1] == '\r') ++crlf;
    }
    EXPECT_EQ(crlf, c.console ? lines : 0) << r.err;
  }
}

}  // namespace
}  // namespace swctt::test
