// What the run must not depend on: the user's locale (a decimal-comma locale
// gives the same bytes as the C locale), the working directory (beyond
// where DUNMOL.OUT goes), the terminal's size and type.
#include <gtest/gtest.h>
#include <langinfo.h>
#include <locale.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace swctt::test {
namespace {

namespace fs = std::filesystem;

// Every file of a folder (no subfolders), by name.
std::map<std::string, std::string> files_of(const fs::path& dir) {
  // Keyed and sorted by name, so two folders compare equal whatever order the directory iterator
  // gives, which is unspecified.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    files[entry.path().filename().string()] = read_file(entry.path());
  }
  return files;
}

/// Environment variables by name.
using Variables = std::vector<std::pair<std::string, std::string>>;

// Sets environment variables while it lives (the programs the test starts
// inherit them), then puts back what was there.
class ScopedEnvironment {
 public:
  // Each old value is copied before the new one is set, because the pointer from getenv may not
  // outlive a change of the variable. An empty optional records that the variable was not set,
  // which differs from being set to an empty text. Names in one list must differ: with A given
  // twice, the second entry would save the first one's new value, and the destructor would leave
  // that in place.
  explicit ScopedEnvironment(const Variables& values) {
    for (const auto& [name, value] : values) {
      const char* old = ::getenv(name.c_str());
      saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      ::setenv(name.c_str(), value.c_str(), 1);
    }
  }
  ~ScopedEnvironment() {
    for (const auto& [name, old] : saved_) {
      if (old) {
        ::setenv(name.c_str(), old->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }
  // A copy would put the old values back a second time, possibly over settings made in between.
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

constexpr const char* kCommaLocale = "de_DE.UTF-8";

// True when `name` is installed and writes 1/2 as "0,5".
bool has_decimal_comma(const char* name) {
  // Builds a locale object without touching the locale of the test process. A null result means
  // that the system cannot provide the named locale.
  const locale_t locale = ::newlocale(LC_ALL_MASK, name, nullptr);
  if (locale == nullptr) return false;
  // Compared before freelocale, because the text returned belongs to the locale object. The
  // std::string makes this a comparison of characters, not of pointers.
  const bool comma = std::string(::nl_langinfo_l(RADIXCHAR, locale)) == ",";
  ::freelocale(locale);
  return comma;
}

struct RunOutcome {
  ProgramResult result;
  std::map<std::string, std::string> files;  // what the run left in its folder
};

// The folder goes away with dir when the function returns, so the files are read into memory
// first, and only after the program has ended.
RunOutcome run_example(const std::vector<std::string>& args, const std::string& input) {
  TempDir dir;
  RunOutcome run{run_with_pipes(swctt_binary(), args, input, dir.path()), {}};
  run.files = files_of(dir.path());
  return run;
}

TEST(Environment, ADecimalCommaLocaleChangesNoByte) {
  // Without the locale installed, the second run could fall back to the C locale and the two would
  // agree without showing anything.
  if (!has_decimal_comma(kCommaLocale)) {
    GTEST_SKIP() << kCommaLocale << " is not installed; scripts/setup.sh generates it";
  }
  const std::string deck = source_file("examples/two_layers.dat").string();
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string input;
  };
  // The output names are relative, so the files land in the run's own folder, where files_of finds
  // them. In the console row the blank reply makes the program take the deck from its argument.
  const Case cases[] = {
      {"console program", {deck}, "\n"},
      // Every output of the scripted mode: report, CSV, JSON, SVG, summary.
      {"scripted mode",
       {"--deck", deck, "--csv", "run", "--json", "run.json", "--plot", "run.svg"},
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunOutcome in_c;
    RunOutcome in_comma;
    {
      // LC_ALL outranks LANG and the other LC_ variables, so this run is in the C locale whatever
      // the machine's settings are. The inner blocks end each setting before the next begins.
      const ScopedEnvironment env(Variables{{"LC_ALL", "C"}});
      in_c = run_example(c.args, c.input);
    }
    {
      const ScopedEnvironment env(Variables{{"LC_ALL", kCommaLocale}, {"LANG", kCommaLocale}});
      in_comma = run_example(c.args, c.input);
    }
    ASSERT_EQ(in_c.result.status, 0) << in_c.result.err;
    EXPECT_EQ(in_comma.result.status, 0) << in_comma.result.err;
    EXPECT_EQ(in_comma.result.out, in_c.result.out);
    EXPECT_EQ(in_comma.result.err, in_c.result.err);
    // Guards the comparison below, which two folders both lacking a report would also pass.
    EXPECT_TRUE(in_c.files.contains("DUNMOL.OUT"));
    EXPECT_EQ(in_comma.files, in_c.files);  // byte for byte, file by file
  }
}

TEST(Environment, TheWorkingDirectoryOnlySaysWhereTheReportGoes) {
  TempDir root;
  fs::create_directories(root.path() / "decks");
  fs::create_directories(root.path() / "a" / "b");
  fs::copy_file(source_file("examples/two_layers.dat"), root.path() / "decks" / "deck.dat");
  const fs::path absolute = root.path() / "decks" / "deck.dat";

  struct Case {
    const char* what;
    fs::path cwd;
    std::vector<std::string> args;
    std::string input;
  };
  // Every row leads to the same deck file: from a/b, "../../decks/deck.dat" climbs to the root and
  // goes down into decks.
  const Case cases[] = {
      {"absolute path, argument", root.path(), {absolute.string()}, "\n"},
      {"relative path, reply", root.path() / "decks", {}, "deck.dat\n"},
      {"relative path up two folders, argument",
       root.path() / "a" / "b",
       {"../../decks/deck.dat"},
       "\n"},
      {"scripted, relative path", root.path() / "a", {"--deck", "../decks/deck.dat"}, ""},
  };
  const fs::path folders[] = {root.path(), root.path() / "decks", root.path() / "a",
                              root.path() / "a" / "b"};
  std::optional<std::string> first_report;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows share one tree, so reports of earlier rows must go first, or the search of the
    // other folders would find them. Removing a file that is not there is no error.
    for (const auto& folder : folders) fs::remove(folder / "DUNMOL.OUT");
    const auto result = run_with_pipes(swctt_binary(), c.args, c.input, c.cwd);
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string report = read_file(c.cwd / "DUNMOL.OUT");
    EXPECT_NE(report, "");
    // The first row supplies the report that later rows must match, so its own comparison passes
    // trivially. The check for an empty text keeps that reference meaningful.
    if (!first_report) first_report = report;
    EXPECT_EQ(report, *first_report);
    for (const auto& folder : folders) {
      if (folder != c.cwd) {
        EXPECT_FALSE(fs::exists(folder / "DUNMOL.OUT")) << folder;
      }
    }
  }
}

TEST(Environment, TheTerminalsSizeAndTypeChangeNothing) {
  const std::string deck = source_file("examples/two_layers.dat").string();
  std::optional<std::string> first_screen;
  std::optional<std::string> first_report;
  // Variables serves here only as a list of pairs: the first text is a value for COLUMNS and the
  // second a value for TERM, not a name and its value.
  for (const auto& [columns, term] :
       Variables{{"20", "dumb"}, {"80", "xterm"}, {"400", "xterm-256color"}}) {
    SCOPED_TRACE(std::string("COLUMNS=").append(columns).append(" TERM=").append(term));
    const ScopedEnvironment env(Variables{{"COLUMNS", columns}, {"LINES", "5"}, {"TERM", term}});
    TempDir dir;
    const auto result = run_on_terminal(swctt_binary(), {deck}, "\n", dir.path());
    ASSERT_EQ(result.status, 0) << result.out;
    // The first terminal sets both references, the screen and the report, and the two later ones
    // are held against them.
    if (!first_screen) first_screen = result.out;
    if (!first_report) first_report = dir.read("DUNMOL.OUT");
    EXPECT_EQ(result.out, *first_screen);
    EXPECT_EQ(dir.read("DUNMOL.OUT"), *first_report);
  }
}

}  // namespace
}  // namespace swctt::test
