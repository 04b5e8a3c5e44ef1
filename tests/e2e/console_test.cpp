// The console dialogue of the built program, through pipes and on a
// pseudo-terminal: exact bytes on the console, exit status, and what happens
// to DUNMOL.OUT.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/run_program.h"

namespace swctt::test {
namespace {

// The prompt has no line end of its own. Through pipes the CR LF after it appears once a deck has
// failed to open or a name is asked for again, and a deck that opens leaves the prompt as the
// whole of standard output.
constexpr const char* kPrompt = "INPUT FILE NAME : ";
constexpr const char* kStop = "Stop - Program terminated.\r\n";
// This text too ends on an open line, after "UNIT 1? ". The piped cases therefore add a CR LF
// after each copy of it, while the terminal case adds none.
constexpr const char* kMissing = "File name missing or blank - please enter file name\r\nUNIT 1? ";

// A complete first data set whose record 4 is given with MORE as a real.
constexpr const char* kDeckWithRealMore =
    "0.25 500. 500. 0.01\n"
    "0.5 1.0 5.0 3.0\n"
    "4.0 100.0\n"
    "5 0.0\n";

// Returns a std::string so that the cases can append kStop with +, since two character pointers
// cannot be added.
std::string prompt_then(const std::string& rest) { return std::string(kPrompt) + rest; }

// One row of a dialogue table. Each row stores its own __LINE__, because the checks sit in a
// shared loop and a failure there would not show which row it belongs to.
struct DialogueCase {
  int line;
  const char* what;
  std::vector<std::string> args;
  std::string input;
  std::string expected_out;
  int expected_status;
};

// The exit status separates two ways of running out of input: after a blank reply the program
// stops with its message and status 0, but with no reply at all it prints the prompt alone and
// ends with 1. In the row with three blank lines, the first answers the prompt and the other two
// answer the missing-name question, so that question appears three times before missing.dat is
// taken.
TEST(ConsoleDialogue, ThroughPipes) {
  const std::string M = kMissing;
  const DialogueCase cases[] = {
      {__LINE__, "missing deck", {}, "missing.dat\n", prompt_then("\r\n") + kStop, 0},
      {__LINE__, "missing deck, no line end", {}, "missing.dat", prompt_then("\r\n") + kStop, 0},
      {__LINE__, "CR LF reply", {}, "missing.dat\r\n", prompt_then("\r\n") + kStop, 0},
      {__LINE__,
       "blank reply, argument names the deck",
       {"missing.dat"},
       "   \n",
       prompt_then("\r\n") + kStop,
       0},
      {__LINE__,
       "blank reply, no argument, asks until a name comes",
       {},
       "\n\n  \nmissing.dat\n",
       prompt_then("\r\n" + M + "\r\n" + M + "\r\n" + M + "\r\n") + kStop,
       0},
      {__LINE__,
       "input ends while the missing name is asked for",
       {},
       "\n",
       prompt_then("\r\n" + M + "\r\n") + kStop,
       0},
      {__LINE__, "input ends before the reply", {}, "", kPrompt, 1},
      {__LINE__, "a directory is no deck", {}, ".\n", prompt_then("\r\n") + kStop, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line << ": " << c.what);
    // A new folder for each row, so that the check for DUNMOL.OUT below cannot be met or spoilt by
    // what an earlier row left.
    TempDir dir;
    const auto result = run_with_pipes(swctt_binary(), c.args, c.input, dir.path());
    EXPECT_EQ(result.out, c.expected_out);
    EXPECT_EQ(result.status, c.expected_status);
    // None of these rows gets as far as an open deck, so not even an empty report may appear.
    EXPECT_FALSE(dir.exists("DUNMOL.OUT"));
  }
}

TEST(ConsoleDialogue, InputEndingBeforeTheReplyNamesTheConsole) {
  TempDir dir;
  const auto result = run_with_pipes(swctt_binary(), {}, "", dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("swctt: console"), std::string::npos) << result.err;
  EXPECT_TRUE(result.err.ends_with("\r\n"));
}

// Unlike the piped table, the expected text has no CR LF between the missing-name question and the
// stop message. It also holds no echo of the typed reply.
TEST(ConsoleDialogue, OnATerminalThePromptLineEndsBeforeTheReply) {
  const std::string M = kMissing;
  const DialogueCase cases[] = {
      {__LINE__, "missing deck", {}, "missing.dat\n", prompt_then("\r\n") + kStop, 0},
      // The reply to the missing-name prompt is typed on its line; the
      // user's Enter ends that line, so the stop message follows directly.
      {__LINE__,
       "missing name asked for",
       {},
       "\nmissing.dat\n",
       prompt_then("\r\n" + M) + kStop,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line << ": " << c.what);
    TempDir dir;
    const auto result = run_on_terminal(swctt_binary(), c.args, c.input, dir.path());
    EXPECT_EQ(result.out, c.expected_out);
    EXPECT_EQ(result.status, c.expected_status);
    EXPECT_FALSE(dir.exists("DUNMOL.OUT"));
  }
}

TEST(ConsoleDialogue, OnlyTheFirstTwentyCharactersFormTheName) {
  TempDir dir;
  dir.write("abcdefghijklmnopqrst", kDeckWithRealMore);
  // The reply has 25 letters and the only file has the first 20. Were the whole reply used, the
  // run would end as for a missing deck, with status 0, so status 1 already tells the two apart.
  const auto result = run_with_pipes(swctt_binary(), {}, "abcdefghijklmnopqrstuvwxy\n", dir.path());
  // The deck opened (it is the 20-character name) and failed at record 4.
  EXPECT_EQ(result.status, 1);
  // The quotes are part of the search: a name that went on after "t" would not match.
  EXPECT_NE(result.err.find("'abcdefghijklmnopqrst'"), std::string::npos) << result.err;
}

TEST(ConsoleDialogue, LeadingBlanksOfTheReplyArePassedOver) {
  TempDir dir;
  dir.write("deck.dat", kDeckWithRealMore);
  const auto result = run_with_pipes(swctt_binary(), {}, "   deck.dat\n", dir.path());
  EXPECT_EQ(result.status, 1);
  // The opening quote right before "deck.dat" shows that the three blanks are gone from the name,
  // not merely tolerated when the file is opened.
  EXPECT_NE(result.err.find("'deck.dat'"), std::string::npos) << result.err;
}

TEST(DeckFailure, MoreGivenAsARealEndsTheRunNamingTheDeck) {
  TempDir dir;
  dir.write("well7.dat", kDeckWithRealMore);
  const auto result = run_with_pipes(swctt_binary(), {}, "well7.dat\n", dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, kPrompt);  // redirected: the prompt's line stays open
  EXPECT_TRUE(result.err.starts_with("swctt: deck 'well7.dat' line 4: ")) << result.err;
  // The message must also show the field as the deck has it, "0.0".
  EXPECT_NE(result.err.find("0.0"), std::string::npos) << result.err;
  // The failure came before the first record: no report line was written.
  EXPECT_EQ(dir.read("DUNMOL.OUT"), "");
}

TEST(DeckFailure, OnATerminalTheMessageFollowsTheEndedPromptLine) {
  TempDir dir;
  dir.write("well7.dat", kDeckWithRealMore);
  const auto result = run_on_terminal(swctt_binary(), {}, "well7.dat\n", dir.path());
  EXPECT_EQ(result.status, 1);
  // On the terminal the error message is looked for in the same output as the prompt, which is why
  // the two can be checked as one run of text here and not in the piped test.
  EXPECT_TRUE(result.out.starts_with(prompt_then("\r\nswctt: deck 'well7.dat' line 4: ")))
      << result.out;
}

// The old report may be emptied only when there is a record to put in its place. The two blocks
// cover a run that never opens a deck (status 0) and one that opens it and fails while reading
// (status 1).
TEST(ReportFile, AnExistingReportSurvivesARunThatWritesNoRecord) {
  const char* old_report = "old report\r\n";
  {
    TempDir dir;  // the deck cannot be opened
    dir.write("DUNMOL.OUT", old_report);
    const auto result = run_with_pipes(swctt_binary(), {}, "missing.dat\n", dir.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(dir.read("DUNMOL.OUT"), old_report);
  }
  {
    TempDir dir;  // the deck fails before the first record
    dir.write("DUNMOL.OUT", old_report);
    dir.write("deck.dat", kDeckWithRealMore);
    const auto result = run_with_pipes(swctt_binary(), {}, "deck.dat\n", dir.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(dir.read("DUNMOL.OUT"), old_report);
  }
}

TEST(ReportFile, TheFirstRecordReplacesAnExistingReport) {
  TempDir dir;
  // Much longer than the one record written below, so that writing over the file without cutting
  // it would leave a tail of x and fail the comparison.
  dir.write("DUNMOL.OUT", std::string(5000, 'x'));
  // Records 1 to 4 read, R1 written, then the layer record fails.
  dir.write("deck.dat",
            "0.25 500. 500. 0.01\n"
            "0.5 1.0 5.0 3.0\n"
            "4.0 100.0\n"
            "5 0\n"
            "1.5 10.0 0.25 0.5 0.2 0.1\n");
  // The four times in R1 come from the deck's second line. Each takes seven columns with three
  // decimals: 0.5 becomes three blanks and ".500", 1.0 becomes two blanks and "1.000".
  const auto result = run_with_pipes(swctt_binary(), {}, "deck.dat\n", dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.err.starts_with("swctt: deck 'deck.dat' line 5: ")) << result.err;
  // R1 alone: "1" in column 1, "TINJ=" at 20, F7.3 fields, then two empty lines.
  EXPECT_EQ(dir.read("DUNMOL.OUT"),
            "1                  TINJ=   .500     TFLOW=  1.000     TSOAK=  5.000    TPROD=  "
            "3.000\r\n\r\n\r\n");
}

TEST(ReportFile, ADeckThatIsTheReportFileStopsTheRun) {
  TempDir dir;
  dir.write("DUNMOL.OUT", kDeckWithRealMore);
  // The link's target is relative and so is resolved in the link's own folder. With "./DUNMOL.OUT"
  // it gives two replies that differ from the report's name as text yet lead to the same file.
  std::filesystem::create_symlink("DUNMOL.OUT", dir.path() / "alias.dat");
  for (const char* reply : {"DUNMOL.OUT\n", "alias.dat\n", "./DUNMOL.OUT\n"}) {
    SCOPED_TRACE(reply);
    const auto result = run_with_pipes(swctt_binary(), {}, reply, dir.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("report file 'DUNMOL.OUT'"), std::string::npos) << result.err;
    EXPECT_EQ(dir.read("DUNMOL.OUT"), kDeckWithRealMore);
  }
}

}  // namespace
}  // namespace swctt::test
