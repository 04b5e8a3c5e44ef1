// What the result files are after a run that fails, is stopped, or meets
// another run: each either keeps its earlier contents or is complete and
// valid, holding the data sets finished before the end; never empty, cut or
// spliced. The faults come from the harness of the fault tests: a missing
// folder, /dev/full, a file-size cap (a device that fills up), a signal sent
// to the program, a second run on the same files.
#include <gtest/gtest.h>
#include <signal.h>

#include <nlohmann/json.hpp>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/csv_text.h"
#include "cli/xml_check.h"
#include "support/file_size_cap.h"
#include "support/run_program.h"

namespace swctt::test {
namespace {

namespace fs = std::filesystem;

// The example deck `count` times over: every data set but the last says
// that another follows. Each data set's report is the example's own.
std::string repeated_example(int count) {
  const std::string one = read_file(source_file("examples/two_layers.dat"));
  const std::size_t more = one.find("10    0");
  std::string next = one;
  next.replace(more, 7, "10    1");
  std::string deck;
  for (int i = 1; i < count; ++i) deck += next;
  return deck + one;
}

// The report of the example deck, from a run with nothing in its way.
std::string example_report() {
  TempDir dir;
  dir.write("deck.dat", repeated_example(1));
  const auto r = run_with_pipes(swctt_binary(), {"--quiet", "--deck", "deck.dat"}, "", dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  return dir.read("DUNMOL.OUT");
}

// Every production step of the example: 300 per data set, in each of its
// two layers.
constexpr std::size_t kSteps = 300;
constexpr std::size_t kLayers = 2;

const char* const kResultFiles[] = {"g-response.csv", "g-layers.csv", "g.json", "g.svg"};

std::string earlier(const std::string& name) { return "earlier " + name + "\n"; }

// Puts the file of an earlier run in the place of each result file.
void write_earlier_files(const TempDir& dir) {
  for (const char* name : kResultFiles) dir.write(name, earlier(name));
}

// No temporary file of a result is left in the folder.
void expect_no_temporaries(const TempDir& dir) {
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
  }
}

// The rows of a result CSV: complete, `sets` data sets of `rows_per_set`
// rows each, every row with as many fields as the header.
void expect_complete_csv(const std::string& text, std::size_t sets, std::size_t rows_per_set) {
  ASSERT_TRUE(text.ends_with('\n'))
      << "cut: " << text.substr(text.size() - std::min<std::size_t>(80, text.size()));
  std::vector<std::vector<std::string>> rows = csv_rows(text);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front().front(), "data_set");
  EXPECT_EQ(rows.size(), 1 + sets * rows_per_set);
  for (const auto& row : rows) ASSERT_EQ(row.size(), rows.front().size());
  if (sets > 0) {
    EXPECT_EQ(rows.back().front(), std::to_string(sets));
  }
}

// A result file after the run: its earlier contents, or complete and valid
// with `sets` data sets of the example deck.
void expect_result_file(const TempDir& dir, const std::string& name, bool kept, std::size_t sets) {
  SCOPED_TRACE(name);
  const std::string text = dir.read(name);
  if (kept) {
    EXPECT_EQ(text, earlier(name));
    return;
  }
  ASSERT_FALSE(text.empty());
  if (name.ends_with("-response.csv")) {
    expect_complete_csv(text, sets, kSteps);
  } else if (name.ends_with("-layers.csv")) {
    expect_complete_csv(text, sets, kSteps * kLayers);
  } else if (name.ends_with(".json")) {
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << "not a JSON document: " << text.substr(0, 80);
    ASSERT_EQ(j["data_sets"].size(), sets);
    EXPECT_TRUE(j["data_sets"].back()["continued_beta"].is_number());
  } else {
    EXPECT_EQ(xml_problems(dir.path() / name), "");
    std::size_t charts = 0;
    for (std::size_t at = 0; (at = text.find("<g transform=", at)) != std::string::npos; ++at) {
      ++charts;
    }
    EXPECT_EQ(charts, sets);
  }
}

struct ScriptedCase {
  int line;
  const char* what;
  std::string deck;
  std::vector<std::string> outputs;  // the options after --deck deck.dat --report r.out
  rlim_t cap;                        // a file-size cap, or 0
  const char* message;               // the start of the message, after "swctt: "
  int error;                         // the system's reason in the message, or 0
  std::vector<bool> kept;            // per result file: earlier contents kept
  std::size_t sets;                  // data sets in the files that are not kept
};

TEST(ResultFiles, EachKeepsItsEarlierContentsOrIsCompleteAfterAFailure) {
  const std::vector<std::string> all{"--csv", "g", "--json", "g.json", "--plot", "g.svg"};
  const std::string report = example_report();
  // A deck that fails reading its third data set, after two: the first two
  // of three (their texts are all of a length), then half a record.
  const std::string three = repeated_example(3);
  const std::string broken = three.substr(0, 2 * three.size() / 3) + "0.25  500.\n";
  const std::vector<ScriptedCase> cases = {
      {__LINE__,
       "a folder that does not exist",
       repeated_example(2),
       {"--csv", "g", "--json", "g.json", "--plot", "nodir/g.svg"},
       0,
       "SVG file 'nodir/g.svg' cannot be opened for writing",
       ENOENT,
       {true, true, true, true},
       0},
      {__LINE__,
       "a full device for the JSON",
       repeated_example(2),
       {"--csv", "g", "--json", "/dev/full", "--plot", "g.svg"},
       0,
       "JSON file '/dev/full' cannot be written",
       ENOSPC,
       {false, false, true, false},
       2},
      {__LINE__,
       "the deck fails in its third data set",
       broken,
       all,
       0,
       "deck 'deck.dat' line ",
       0,
       {false, false, false, false},
       2},
      {__LINE__,
       "the deck fails in its first data set",
       "0.25  500.\n",
       all,
       0,
       "deck 'deck.dat' line ",
       0,
       {true, true, true, true},
       0},
      // The first record goes out at once; the rest of the report at its
      // close, past the cap. The JSON is small enough.
      {__LINE__,
       "the report fills the device at its last flush",
       repeated_example(2),
       {"--json", "g.json"},
       2 * report.size() - 1000,
       "report file 'r.out' cannot be written",
       EFBIG,
       {true, true, false, true},
       2},
      // The layers' table is the largest file and fills the device; the
      // others are one set with it, and keep their earlier contents too.
      {__LINE__,
       "a CSV file fills the device",
       repeated_example(2),
       {"--csv", "g", "--json", "g.json"},
       40000,
       "CSV file 'g-layers.csv' cannot be written",
       EFBIG,
       {true, true, true, true},
       2},
  };
  for (const ScriptedCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line << ": " << c.what);
    if (c.error == ENOSPC && !fs::is_character_file("/dev/full")) continue;
    TempDir dir;
    dir.write("deck.dat", c.deck);
    write_earlier_files(dir);
    std::vector<std::string> args{"--quiet", "--deck", "deck.dat", "--report", "r.out"};
    args.insert(args.end(), c.outputs.begin(), c.outputs.end());
    ProgramResult r;
    {
      std::optional<FileSizeCap> cap;
      if (c.cap > 0) cap.emplace(c.cap);
      r = run_with_pipes(swctt_binary(), args, "", dir.path());
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with(std::string("swctt: ") + c.message)) << r.err;
    if (c.error != 0) {
      EXPECT_NE(r.err.find(std::strerror(c.error)), std::string::npos) << r.err;
    }
    for (std::size_t i = 0; i < c.kept.size(); ++i) {
      expect_result_file(dir, kResultFiles[i], c.kept[i], c.sets);
    }
    // The report keeps whole lines of the full report.
    const std::string written = dir.read("r.out");
    EXPECT_TRUE((report + report).starts_with(written));
    expect_no_temporaries(dir);
  }
}

// The arguments of a long run with every result file.
std::vector<std::string> long_run_args() {
  return {"--quiet", "--deck", "deck.dat", "--csv", "g", "--json", "g.json", "--plot", "g.svg"};
}

constexpr int kLongDeck = 3000;

TEST(ResultFiles, ASignalStopsTheRunAsAFailureDoes) {
  const std::string report = example_report();
  struct Case {
    int signal;
    int status;
    const char* message;
  };
  for (const Case& c : {Case{SIGINT, 130, "swctt: stopped by SIGINT\n"},
                        Case{SIGTERM, 143, "swctt: stopped by SIGTERM\n"}}) {
    SCOPED_TRACE(c.message);
    TempDir dir;
    dir.write("deck.dat", repeated_example(kLongDeck));
    write_earlier_files(dir);
    BackgroundProgram run(swctt_binary(), long_run_args(), dir.path());
    ASSERT_TRUE(run.wait_for_file("DUNMOL.OUT", 10 * report.size()));
    run.signal(c.signal);
    EXPECT_EQ(run.wait(), c.status);
    EXPECT_EQ(dir.read("stderr"), c.message);
    const std::size_t sets = nlohmann::json::parse(dir.read("g.json"))["data_sets"].size();
    EXPECT_GE(sets, 1u);
    EXPECT_LT(sets, static_cast<std::size_t>(kLongDeck));
    for (const char* name : kResultFiles) expect_result_file(dir, name, false, sets);
    // The report: whole lines, at least every data set in the files.
    const std::string written = dir.read("DUNMOL.OUT");
    EXPECT_TRUE(written.ends_with("\r\n"));
    EXPECT_GE(written.size(), sets * report.size());
    std::string full;
    while (full.size() < written.size()) full += report;
    EXPECT_TRUE(full.starts_with(written));
    expect_no_temporaries(dir);
  }
}

TEST(ResultFiles, AKilledRunLeavesTheEarlierFilesAndTheNextRunTakesOver) {
  const std::string report = example_report();
  TempDir dir;
  dir.write("deck.dat", repeated_example(kLongDeck));
  write_earlier_files(dir);
  {
    BackgroundProgram run(swctt_binary(), long_run_args(), dir.path());
    ASSERT_TRUE(run.wait_for_file("DUNMOL.OUT", 10 * report.size()));
    run.signal(SIGKILL);
    EXPECT_EQ(run.wait(), 128 + SIGKILL);
  }
  for (const char* name : kResultFiles) expect_result_file(dir, name, true, 0);
  // The next run takes over the temporary files the killed one left.
  dir.write("deck.dat", repeated_example(1));
  const auto r = run_with_pipes(swctt_binary(), long_run_args(), "", dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  for (const char* name : kResultFiles) expect_result_file(dir, name, false, 1);
  expect_no_temporaries(dir);
}

TEST(ResultFiles, ASecondRunOnTheSameFilesFailsAtOnceAndChangesNothing) {
  const std::string report = example_report();
  TempDir dir;
  dir.write("deck.dat", repeated_example(kLongDeck));
  write_earlier_files(dir);
  BackgroundProgram first(swctt_binary(), long_run_args(), dir.path());
  ASSERT_TRUE(first.wait_for_file("DUNMOL.OUT", 2 * report.size()));
  struct Case {
    int line;
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {__LINE__,
       {"--deck", "deck.dat", "--json", "other.json", "--csv", "other"},
       "swctt: report file 'DUNMOL.OUT' is in use by another run\n"},
      {__LINE__,
       {"--deck", "deck.dat", "--report", "other.out", "--json", "g.json"},
       "swctt: JSON file 'g.json' is in use by another run\n"},
      {__LINE__,
       {"--deck", "deck.dat", "--report", "other.out", "--csv", "g"},
       "swctt: CSV file 'g-response.csv' is in use by another run\n"},
      // The console program, on its DUNMOL.OUT.
      {__LINE__, {}, "swctt: report file 'DUNMOL.OUT' is in use by another run\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line);
    const auto r = run_with_pipes(swctt_binary(), c.args, "deck.dat\n", dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.message);
    for (const char* name : {"other.json", "other-response.csv", "other.out"}) {
      EXPECT_FALSE(dir.exists(name)) << name;
    }
  }
  first.signal(SIGTERM);
  EXPECT_EQ(first.wait(), 143);
  // The first run's files are its own alone.
  const std::size_t sets = nlohmann::json::parse(dir.read("g.json"))["data_sets"].size();
  for (const char* name : kResultFiles) expect_result_file(dir, name, false, sets);
  expect_no_temporaries(dir);
}

// A data set of five layers whose long soak makes each run take a while:
// a fit of it lasts long enough to be stopped.
constexpr const char* kSlowDeck =
    "0.25 500. 500. 0.004\n0.5 1.0 50.0 3.99\n3.08 1.0\n1000 0\n"
    "1 25.2 0.222 0.080 0.123 0.0085\n0.1461 0.1461 0\n"
    "2 56.1 0.245 0.150 0.155 0.0138\n0.1364 0.1364 0\n"
    "3 68.6 0.151 0.100 0.275 0.0101\n0.2331 0.2331 0\n"
    "4 29.3 0.313 0.120 0.126 0.0107\n0.2219 0.2219 0\n"
    "5 41.5 0.208 0.120 0.302 0.0159\n0.2625 0.2625 1\n";

TEST(ResultFiles, AStoppedFitLeavesItsEarlierFiles) {
  TempDir dir;
  // The deck's own response is the measured data; the fit starts with the
  // first two layers' SOR far off.
  dir.write("truth.dat", kSlowDeck);
  std::string base = kSlowDeck;
  base.replace(base.find("0.123"), 5, "0.300");
  base.replace(base.find("0.155"), 5, "0.050");
  dir.write("base.dat", base);
  const auto truth = run_with_pipes(
      swctt_binary(), {"--quiet", "--deck", "truth.dat", "--report", "truth.out", "--csv", "truth"},
      "", dir.path());
  ASSERT_EQ(truth.status, 0) << truth.err;
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {{"--free", "SOR1,SOR2"}, {"w-fit.json", "w-fitted.dat", "w-fit.csv", "w-fit.svg"}},
      {{"--scan", "SOR=0:0.9:0.001", "--threads", "2"}, {"w-scan.csv", "w-scan.svg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    for (const std::string& name : c.files) dir.write(name, earlier(name));
    std::vector<std::string> args{"fit",   "--deck", "base.dat", "--data", "truth-response.csv",
                                  "--out", "w"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    BackgroundProgram fit(swctt_binary(), args, dir.path());
    // Its files are open, and locked, once the inputs have been read and
    // checked: the fit (or the scan) is under way.
    ASSERT_TRUE(fit.wait_for_file("." + c.files.front() + ".swctt-part", 0));
    fit.signal(SIGTERM);
    EXPECT_EQ(fit.wait(), 143);
    EXPECT_TRUE(dir.read("stderr").ends_with("swctt fit: stopped by SIGTERM\n"))
        << dir.read("stderr");
    for (const std::string& name : c.files) EXPECT_EQ(dir.read(name), earlier(name));
    expect_no_temporaries(dir);
  }
}

TEST(ResultFiles, ANameThatIsNotUtf8IsWrittenEscaped) {
  TempDir dir;
  const std::string deck = "bad\xFF.dat";
  dir.write(deck, repeated_example(1));
  const auto r = run_with_pipes(swctt_binary(),
                                {"--quiet", "--deck", deck, "--json", "g.json", "--plot", "g.svg"},
                                "", dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  // U+FFFD in the JSON, "?" in the SVG's text (both stay valid documents).
  EXPECT_EQ(nlohmann::json::parse(dir.read("g.json"))["deck"], "bad\xEF\xBF\xBD.dat");
  EXPECT_EQ(xml_problems(dir.path() / "g.svg"), "");
  EXPECT_NE(dir.read("g.svg").find("Data set 1 of bad?.dat"), std::string::npos);
  // In a message, the byte as \xFF.
  const auto missing = run_with_pipes(swctt_binary(), {"--deck", "gone\xFF.dat"}, "", dir.path());
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err,
            "swctt: deck 'gone\\xFF.dat' cannot be opened: No such file or directory\n");
}

TEST(StandardOutput, AWriteThatFailsIsAnErrorInEveryMode) {
  if (!fs::is_character_file("/dev/full")) GTEST_SKIP() << "this system has no /dev/full";
  TempDir dir;
  dir.write("deck.dat", repeated_example(1));
  std::string fit = "fit --deck ";
  fit.append(source_file("docs/fit-example-base.dat").string())
      .append(" --data ")
      .append(source_file("docs/fit-example-measured.csv").string())
      .append(" --out fit");
  // The scripted mode, the console program, the fit, and the check of a
  // deck it warns of (status 4 otherwise): a failure to write outweighs it.
  for (const std::string& arguments :
       {std::string("--deck deck.dat"), std::string("deck.dat </dev/null"), fit,
        std::string("check --deck deck.dat")}) {
    SCOPED_TRACE(arguments);
    std::string command = "exec ";
    command.append(swctt_binary()).append(" ").append(arguments).append(" >/dev/full");
    const auto r = run_with_pipes("/bin/sh", {"-c", command}, "", dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("swctt: standard output cannot be written"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace swctt::test
