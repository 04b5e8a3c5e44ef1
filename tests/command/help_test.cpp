// `swctt --help` and `swctt help [COMMAND]` of the built program: the list of
// commands, each command's help, the usage errors, and the reference page
// that is written from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/run_program.h"

namespace swctt::test {
namespace {

// Whether this build has the Python package, which runs `swctt campaign`.
constexpr bool kPythonPackage = SWCTT_PYTHON_PACKAGE;

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The names of the list's lines "  NAME   swctt ...".
std::vector<std::string> listed_commands(const std::string& list) {
  std::vector<std::string> names;
  std::istringstream lines(list);
  for (std::string line; std::getline(lines, line);) {
    const auto name_end = line.find(' ', 2);
    if (!line.starts_with("  ") || line[2] == ' ' || name_end == std::string::npos) continue;
    const auto synopsis = line.find_first_not_of(' ', name_end);
    if (synopsis != std::string::npos && line.compare(synopsis, 6, "swctt ") == 0) {
      names.push_back(line.substr(2, name_end - 2));
    }
  }
  return names;
}

TEST(Help, ListsTheCommandsOrPrintsOneCommandsHelp) {
  struct Case {
    int line;
    std::vector<std::string> args;
    int status;
    std::vector<std::string> out;  // parts of standard output
    std::vector<std::string> err;  // parts of standard error
  };
  std::vector<std::string> list = {"swctt [DECK]",
                                   "swctt --deck FILE",
                                   "swctt check --deck FILE",
                                   "swctt fit --deck BASE --data MEASURED.csv",
                                   "swctt design --deck PLAN",
                                   "swctt help [COMMAND]"};
  if (kPythonPackage) list.emplace_back("swctt campaign FILE");
  const Case cases[] = {
      {__LINE__, {"--help"}, 0, list, {}},
      {__LINE__, {"-h"}, 0, list, {}},
      // Not the console prompt, though "help" could be a deck's name.
      {__LINE__, {"help"}, 0, list, {}},
      {__LINE__, {"help", "help"}, 0, list, {}},
      {__LINE__,
       {"help", "console"},
       0,
       {"usage: swctt [DECK]", "20 characters", "--deck FILE", "SWCTT_THREADS"},
       {}},
      {__LINE__,
       {"help", "scripted"},
       0,
       {"--deck", "--report", "--csv", "--json", "--plot", "--threads", "--quiet"},
       {}},
      {__LINE__, {"help", "check"}, 0, {"Usage: swctt check", "--convergence"}, {}},
      {__LINE__, {"help", "fit"}, 0, {"Usage: swctt fit", "--data", "--free", "--bootstrap"}, {}},
      {__LINE__, {"help", "design"}, 0, {"Usage: swctt design", "--vary", "--limit"}, {}},
      {__LINE__,
       {"help", "bogus"},
       2,
       {},
       {"swctt help: 'bogus' is not a command", "swctt fit --deck BASE"}},
      {__LINE__, {"help", "fit", "check"}, 2, {}, {"one command at most, not 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    dir.write("help", "not a deck\n");
    // A reply waits on standard input: the console program would take it.
    const auto r = run_with_pipes(swctt_binary(), c.args, "help\n", dir.path());
    EXPECT_EQ(r.status, c.status) << r.err;
    for (const std::string& part : c.out)
      EXPECT_TRUE(contains(r.out, part)) << part << "\n" << r.out;
    for (const std::string& part : c.err)
      EXPECT_TRUE(contains(r.err, part)) << part << "\n" << r.err;
    if (c.out.empty()) {
      EXPECT_EQ(r.out, "");
    }
    if (c.err.empty()) {
      EXPECT_EQ(r.err, "");
    }
    const std::string list_shown = r.out + r.err;
    if (!kPythonPackage && contains(list_shown, "swctt help [COMMAND]")) {
      EXPECT_FALSE(contains(list_shown, "campaign")) << list_shown;
    }
    EXPECT_FALSE(r.out.starts_with("INPUT FILE NAME")) << "the console prompt";
    EXPECT_FALSE(dir.exists("DUNMOL.OUT"));
  }
}

TEST(Help, EveryListedCommandHasAHelpOfItsOwn) {
  TempDir dir;
  const auto list = run_with_pipes(swctt_binary(), {"--help"}, "", dir.path());
  ASSERT_EQ(list.status, 0);
  const std::vector<std::string> names = listed_commands(list.out);
  for (const char* name : {"console", "scripted", "check", "fit", "design", "campaign"}) {
    const bool listed = std::find(names.begin(), names.end(), name) != names.end();
    // The campaign is the Python package's: listed where the program finds it.
    EXPECT_EQ(listed, std::string_view(name) != "campaign" || kPythonPackage) << name;
  }
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const auto help = run_with_pipes(swctt_binary(), {"help", name}, "", dir.path());
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_FALSE(help.out.empty());
    EXPECT_NE(help.out, list.out);
    // A command's own --help prints the same text.
    if (name != "console" && name != "scripted") {
      EXPECT_EQ(run_with_pipes(swctt_binary(), {name, "--help"}, "", dir.path()).out, help.out);
    }
  }
  // The scripted mode's --help beside its other options.
  EXPECT_EQ(run_with_pipes(swctt_binary(), {"--deck", "deck.dat", "--help"}, "", dir.path()).out,
            run_with_pipes(swctt_binary(), {"help", "scripted"}, "", dir.path()).out);
}

// The same program in a folder that holds no package beside it: no campaign
// in its list, though `swctt help campaign` still hands over to Python.
TEST(Help, TheCampaignIsListedOnlyWhereThePackageIsFound) {
  TempDir dir;
  const std::filesystem::path alone = dir.path() / "swctt";
  std::filesystem::copy_file(swctt_binary(), alone);
  const auto list = run_with_pipes(alone.string(), {"--help"}, "", dir.path());
  EXPECT_EQ(list.status, 0) << list.err;
  const std::vector<std::string> names = listed_commands(list.out);
  EXPECT_EQ(std::find(names.begin(), names.end(), "campaign"), names.end()) << list.out;
  EXPECT_NE(std::find(names.begin(), names.end(), "design"), names.end()) << list.out;
  // Given a package beside it (as a build tree's python/ holds one), it lists it.
  std::filesystem::create_directories(dir.path() / "python" / "swctt");
  dir.write("python/swctt/__init__.py", "");
  const auto found = run_with_pipes(alone.string(), {"--help"}, "", dir.path());
  EXPECT_TRUE(contains(found.out, "  campaign   swctt campaign FILE")) << found.out;
}

// docs/reference/commands.md is written from the program's help by
// `make reference`: it must be what the program prints now.
TEST(Help, TheReferencePageIsWhatTheProgramPrints) {
  if (!kPythonPackage) GTEST_SKIP() << "the page holds the campaign's help, which is Python's";
  TempDir dir;
  const auto r = run_with_pipes(
      "/bin/sh", {source_file("scripts/reference.sh").string(), "--check", swctt_binary()}, "",
      dir.path());
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

}  // namespace
}  // namespace swctt::test
