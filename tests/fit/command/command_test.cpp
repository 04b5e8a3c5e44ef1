// `swctt fit` from its command line: the files it writes, the deck it writes
// run by the console program, and its exit statuses.
#include "fit/command/command.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>

#include "fit/free_values/deck_values.h"
#include "fit/model/forward_model.h"
#include "output/png_image.h"
#include "state/error.h"
#include "support/report_text.h"
#include "support/run_program.h"
#include "support/synthetic_data.h"

namespace swctt {
namespace {

// Every test gets a fresh fixture, hence its own directory, measured data and base deck. The data
// come from the model itself, so the values a fit ought to find are known in advance.
class FitCommand : public ::testing::Test {
 protected:
  // The response of the true deck is sampled into m.csv, then a copy with SOR and RATEK moved away
  // from the truth becomes the deck to fit. The order matters: the data must be made before the
  // start values are changed, or the fit would have nothing to recover.
  void SetUp() override {
    DeckValues truth = validation_deck(200);
    ForwardModel model;
    data_ = dir_.write("m.csv", measured_csv(sample_response(model.run(truth), SamplingPlan{})));
    DeckValues start = truth;
    start.layers[0].SOR = 0.1f;
    start.layers[0].RATEK = 0.05f;
    start.data_set.MORE = 1;  // a second data set follows, which the fit leaves alone
    // The true deck is appended as the second data set that MORE = 1 announces. A fit that wrongly
    // carried it along would show in the deck it writes.
    deck_ = dir_.write("base.dat", deck_text(start) + deck_text(truth));
  }

  // Both streams are emptied first, so a test that runs the command several times sees the text of
  // the last run only. A refusal may come back as a status or leave as a thrown Error; this
  // function does not catch the latter.
  int run(const std::vector<std::string>& args) {
    out_.str("");
    err_.str("");
    return run_fit_command(args, out_, err_);
  }

  std::vector<std::string> basic() const {
    return {"--deck", deck_.string(), "--data", data_.string(), "--out", prefix()};
  }
  // The command appends its own endings to this, giving names such as well-fit.json,
  // well-fitted.dat and well-scan.csv in the test's directory.
  std::string prefix() const { return (dir_.path() / "well").string(); }

  test::TempDir dir_;
  std::filesystem::path data_, deck_;
  std::ostringstream out_, err_;
};

TEST_F(FitCommand, WritesTheResultAndADeckTheConsoleProgramRuns) {
  // No --free is passed, so this also settles which values are fitted by default: SOR and RATEK,
  // the two parameters expected in the JSON below.
  ASSERT_EQ(run(basic()), 0) << err_.str();
  const std::string out = out_.str();
  EXPECT_NE(out.find("iteration   0  cost "), std::string::npos) << out;
  EXPECT_NE(out.find("  SOR 0.1  RATEK 0.05\n"), std::string::npos) << out;
  EXPECT_NE(out.find("converged: "), std::string::npos) << out;

  const nlohmann::json json = nlohmann::json::parse(dir_.read("well-fit.json"));
  EXPECT_TRUE(json["converged"].get<bool>());
  ASSERT_EQ(json["parameters"].size(), 2u);
  const double sor = json["parameters"][0]["value"].get<double>();
  // The start was 0.1, so landing within 0.01 of 0.25 cannot come from leaving the deck's value
  // alone.
  EXPECT_NEAR(sor, 0.25, 0.01);
  const auto interval = json["parameters"][0]["interval"];
  EXPECT_LT(interval[0].get<double>(), sor);
  EXPECT_GT(interval[1].get<double>(), sor);
  // Exact equality is right here: both entries report the same fitted number, and they are read
  // from the same JSON.
  EXPECT_EQ(json["sor"][0]["value"].get<double>(), sor);
  // An iteration costs more than one run of the model, so the count of runs has to exceed the
  // count of iterations.
  EXPECT_GT(json["forward_runs"].get<int>(), json["iterations"].get<int>());

  // The fitted deck: the first data set alone, MORE = 0, the fitted SOR in
  // the layer record; the console program runs it to its stop message.
  const std::string fitted = dir_.read("well-fitted.dat");
  EXPECT_NE(fitted.find("0 0                                        NPRINT MORE\n"),
            std::string::npos)
      << fitted;
  EXPECT_NE(fitted.find("fitted: SOR RATEK"), std::string::npos) << fitted;
  // The program is started inside the test's directory. That is why the deck is given by its bare
  // name and DUNMOL.OUT is read from there afterwards.
  const auto console =
      test::run_with_pipes(test::swctt_binary(), {"well-fitted.dat"}, "\n", dir_.path());
  EXPECT_EQ(console.status, 0) << console.err;
  EXPECT_NE(console.out.find("Stop - Program terminated."), std::string::npos);
  EXPECT_NE(dir_.read("DUNMOL.OUT").find("CALCULATED BETA"), std::string::npos);

  // The table: a header and one row per measured row.
  const std::string csv = dir_.read("well-fit.csv");
  EXPECT_EQ(csv.substr(0, csv.find('\n')), "QCUM_bbl,CA_measured,CA_fitted,CB_measured,CB_fitted");
  const std::string measured = dir_.read("m.csv");
  // Counting newlines in both files compares header plus rows on each side, so a dropped or an
  // extra row shows without parsing the numbers.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'),
            std::count(measured.begin(), measured.end(), '\n'));
  const std::string svg = dir_.read("well-fit.svg");
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find("</svg>"), std::string::npos);
}

TEST_F(FitCommand, AFitThatDoesNotConvergeWritesWhatItHasAndExits3) {
  std::vector<std::string> args = basic();
  // One iteration is too few to get from the shifted start to the truth, which forces the
  // unconverged ending without any special data.
  args.insert(args.end(), {"--max-iterations", "1"});
  EXPECT_EQ(run(args), 3);
  EXPECT_NE(err_.str().find("swctt fit: the fit did not converge"), std::string::npos)
      << err_.str();
  EXPECT_NE(out_.str().find("did not converge: "), std::string::npos);
  EXPECT_FALSE(nlohmann::json::parse(dir_.read("well-fit.json"))["converged"].get<bool>());
  // Status 3 still leaves the output files behind, unlike the refusals tested further down. Only
  // the JSON's "converged" tells a reader of the files that the values are unfinished.
  EXPECT_TRUE(dir_.exists("well-fitted.dat"));
}

TEST_F(FitCommand, ScanWithoutFreeRunsTheDecksValuesOverTheGrid) {
  std::vector<std::string> args = basic();
  // The grid is first:last:step with the last value included: 0.15, 0.2, 0.25, 0.3 and 0.35. Those
  // five rows and the header make the six lines counted below, and the look for "SOR = 0.35"
  // guards against losing the end point to rounding.
  args.insert(args.end(), {"--scan", "SOR=0.15:0.35:0.05", "--threads", "3"});
  ASSERT_EQ(run(args), 0) << err_.str();
  EXPECT_FALSE(dir_.exists("well-fit.json"));  // nothing fitted
  const std::string csv = dir_.read("well-scan.csv");
  EXPECT_EQ(csv.substr(0, csv.find('\n')), "SOR,sum_of_squares,residual_rms,failure");
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 6);
  EXPECT_NE(dir_.read("well-scan.svg").find("SOR = 0.35"), std::string::npos);
}

TEST_F(FitCommand, ScanAfterAFitHoldsTheOtherValuesAtTheirBest) {
  std::vector<std::string> args = basic();
  // Naming --free together with --scan makes the command fit first and scan afterwards; with
  // --scan alone, as in the test before, nothing is fitted.
  args.insert(args.end(), {"--free", "SOR,RATEK", "--scan", "SOR=0.15:0.35:0.05"});
  ASSERT_EQ(run(args), 0) << err_.str();
  EXPECT_TRUE(dir_.exists("well-fit.json"));
  // With RATEK at its fitted value the grid's best SOR is the one the data
  // were made with (the deck's RATEK, 0.05, would put it at 0.2).
  EXPECT_NE(out_.str().find("smallest misfit at SOR = 0.25\n"), std::string::npos) << out_.str();
}

// Usage errors reach the caller in two ways. A missing option is reported on the error stream with
// the usage text and returned as 2, while a value that does not suit the deck is thrown as an
// Error whose status is 2.
TEST_F(FitCommand, UsageErrorsExit2) {
  EXPECT_EQ(run({"--data", data_.string()}), 2);
  EXPECT_NE(err_.str().find("--deck is required"), std::string::npos) << err_.str();
  EXPECT_NE(err_.str().find("usage: swctt fit --deck BASE"), std::string::npos);
  // Asked for, the help is a success: status 0, and its text goes to the output stream rather than
  // the error stream.
  EXPECT_EQ(run({"--help"}), 0);
  EXPECT_NE(out_.str().find("first data set"), std::string::npos);
  std::vector<std::string> args = basic();
  // The digit picks a layer counted from 1, so SOR3 asks for a third layer in a deck that has one.
  // This can be found only after the deck is read.
  args.insert(args.end(), {"--free", "SOR3"});
  try {
    run(args);
    FAIL();
  } catch (const Error& error) {
    EXPECT_EQ(error.status(), 2);
    EXPECT_STREQ(error.what(), "'SOR3': the data set has 1 layer");
  }
}

TEST_F(FitCommand, BadMeasuredDataExit1NamingTheFile) {
  const auto bad = dir_.write("bad.csv", "QCUM,CA\n1,2\n0.5,3\n");
  try {
    run({"--deck", deck_.string(), "--data", bad.string(), "--out", prefix()});
    FAIL();
  } catch (const Error& error) {
    EXPECT_EQ(error.status(), 1);
    EXPECT_EQ(std::string(error.what()), "measured data '" + bad.string() +
                                             "' line 3 column 1 (QCUM): the volume does not "
                                             "increase (the row before has 1)");
  }
}

// Runs the command expecting it to throw; the error.
Error failure_of(const std::function<int()>& run) {
  try {
    run();
  } catch (const Error& error) {
    return error;
  }
  // FAIL would not compile here, since it returns without a value. ADD_FAILURE records the problem
  // and lets the function return an empty Error, which then fails the caller's comparisons too.
  ADD_FAILURE() << "no error";
  return Error("");
}

TEST_F(FitCommand, AnOutputThatIsAnInputIsRefusedWhateverItsName) {
  const std::string data = dir_.read("m.csv");
  const std::string deck = dir_.read("base.dat");
  // The data under the name of the fit table, and through a second name.
  dir_.write("well-fit.csv", data);
  // A hard link is the same file under another name. Comparing path strings would let this case
  // through, and writing the fit table would overwrite the measured data.
  std::filesystem::create_hard_link(dir_.path() / "well-fit.csv", dir_.path() / "other.csv");
  // The deck under the name of the fitted deck.
  dir_.write("run-fitted.dat", deck);
  struct Case {
    int line;
    std::vector<std::string> args;
    std::string message;
  };
  // Built with a slash because the messages must repeat each path as it is formed from the prefix
  // or as it was passed.
  const std::string d = dir_.path().string() + "/";
  const Case cases[] = {
      {__LINE__,
       {"--deck", deck_.string(), "--data", d + "well-fit.csv", "--out", d + "well"},
       "fit table '" + d + "well-fit.csv' is the measured data '" + d + "well-fit.csv'"},
      {__LINE__,
       {"--deck", deck_.string(), "--data", d + "other.csv", "--out", d + "well"},
       "fit table '" + d + "well-fit.csv' is the measured data '" + d + "other.csv'"},
      {__LINE__,
       {"--deck", d + "run-fitted.dat", "--data", data_.string(), "--out", d + "run"},
       "fitted deck '" + d + "run-fitted.dat' is the base deck '" + d + "run-fitted.dat'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line);
    const Error error = failure_of([&] { return run(c.args); });
    EXPECT_EQ(error.status(), 1);
    EXPECT_EQ(std::string(error.what()), c.message);
    // The refusal has to come before anything is truncated, so both inputs are read again after
    // each case and compared in full.
    EXPECT_EQ(dir_.read("well-fit.csv"), data);
    EXPECT_EQ(dir_.read("run-fitted.dat"), deck);
  }
}

TEST_F(FitCommand, AFitRefusedAfterItsFilesWereOpenedLeavesThemAsTheyWere) {
  // Without measured B, RATEK is refused once the files are open.
  const auto only_a = dir_.write("a.csv", "QCUM,CA\n10,1\n20,2\n30,1\n40,0.5\n");
  const char* const names[] = {"well-fit.json", "well-fitted.dat", "well-fit.csv", "well-fit.svg"};
  // Each file gets its own name as content, so the check afterwards notices a file that was
  // emptied, replaced or swapped with another.
  for (const char* name : names) dir_.write(name, std::string("earlier ") + name);
  const Error error = failure_of([&] {
    return run({"--deck", deck_.string(), "--data", only_a.string(), "--out", prefix()});
  });
  EXPECT_NE(std::string(error.what()).find("without measured values of B"), std::string::npos)
      << error.what();
  for (const char* name : names) EXPECT_EQ(dir_.read(name), std::string("earlier ") + name);
  // The directory is searched for names starting with a dot, so that no hidden working file stays
  // behind after the refusal. The iterator itself skips the "." and ".." entries.
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
  }
}

TEST_F(FitCommand, InputsThatCannotBeUsedAreNamedWithTheReason) {
  std::filesystem::create_directory(dir_.path() / "folder");
  const std::string folder = (dir_.path() / "folder").string();
  // The volumes are valid and the columns are present, so the file parses. Only the lack of any
  // concentration makes it unusable.
  const auto blank = dir_.write("blank.csv", "QCUM,CA,CB\n10,,\n20,,\n");
  struct Case {
    int line;
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {__LINE__,
       {"--deck", folder, "--data", data_.string()},
       "deck '" + folder + "' cannot be opened: Is a directory"},
      {__LINE__,
       {"--deck", folder + "/none.dat", "--data", data_.string()},
       "deck '" + folder + "/none.dat' cannot be opened: No such file or directory"},
      {__LINE__,
       {"--deck", deck_.string(), "--data", folder},
       "measured data '" + folder + "' cannot be opened: Is a directory"},
      // Read whole, an input without end is refused at its limit.
      {__LINE__,
       {"--deck", "/dev/zero", "--data", data_.string()},
       "deck '/dev/zero' is larger than 256 MiB, the most read whole"},
      // No values at all is not a matter of B missing.
      {__LINE__,
       {"--deck", deck_.string(), "--data", blank.string()},
       "measured data '" + blank.string() + "' holds no values: every cell of CA and CB is blank"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--out", prefix()});
    const Error error = failure_of([&] { return run(args); });
    EXPECT_EQ(error.status(), 1);
    EXPECT_EQ(std::string(error.what()), c.message);
    // The cases share one directory and one prefix, so a result file left by any of them would
    // also fail those that follow.
    EXPECT_FALSE(dir_.exists("well-fit.json"));
  }
}

TEST_F(FitCommand, OptionsAsValuesAndValuesTheModelCannotMeanAreUsageErrors) {
  struct Case {
    int line;
    std::vector<std::string> args;
    const char* cause;
  };
  // The ranges are checked on the bounds and the grid, not just on the start value. SOR's range is
  // half open, so an upper bound of exactly 1 is refused, and the scan from 0.9 to 1.1 is refused
  // for the points that reach it. XLMIX may not be 0, whereas RATEK may. A bound of 1e300 for
  // RATEK is a valid double but does not fit the single precision of the deck.
  const Case cases[] = {
      {__LINE__, {"--out", "--free", "SOR"}, "--out: the value is missing (--free is an option)"},
      {__LINE__, {"--free", "--out", "x"}, "--free: the value is missing (--out is an option)"},
      {__LINE__, {"--bounds", "SOR=1e300:1e301"}, "SOR must be in [0, 1)"},
      {__LINE__, {"--bounds", "SOR=0.1:1"}, "SOR must be in [0, 1)"},
      {__LINE__, {"--bounds", "RATEK=-0.1:1"}, "RATEK must be >= 0"},
      {__LINE__, {"--bounds", "RATEK=:1e300"}, "beyond the range of a real"},
      {__LINE__, {"--free", "XLMIX", "--bounds", "XLMIX=0:1"}, "XLMIX must be > 0"},
      {__LINE__, {"--scan", "SOR=0.9:1.1:0.05"}, "SOR must be in [0, 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line);
    std::vector<std::string> args{"--deck", deck_.string(), "--data", data_.string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // Whether the command returns its status or throws, status and message end up in the same two
    // variables, and the checks below need not know which way a case took.
    int status = 0;
    std::string message;
    try {
      status = run(args);
      message = err_.str();
    } catch (const Error& error) {
      status = error.status();
      message = error.what();
    }
    EXPECT_EQ(status, 2);
    EXPECT_NE(message.find(c.cause), std::string::npos) << message;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      EXPECT_FALSE(entry.path().filename().string().starts_with("--")) << entry.path();
    }
  }
}

TEST_F(FitCommand, DataThatNothingFitsDetermineNothing) {
  // All zeros, unscaled: the model's response can only be further from them
  // than no response at all.
  std::string zeros = "QCUM,CA,CB\n";
  // Volumes run from 10 to 600 in steps of 10, so they increase as the reader requires, and both
  // concentrations are 0 in each row.
  for (int i = 1; i <= 60; ++i) zeros += std::to_string(10 * i) + ",0,0\n";
  const auto data = dir_.write("zeros.csv", zeros);
  EXPECT_EQ(run({"--deck", deck_.string(), "--data", data.string(), "--weights", "none", "--out",
                 prefix()}),
            3);
  EXPECT_NE(out_.str().find("the data determine nothing: "), std::string::npos) << out_.str();
  // The success line must be missing as well. The text "did not converge: " would not trip this
  // search, because it does not contain "converged: ".
  EXPECT_EQ(out_.str().find("converged: "), std::string::npos) << out_.str();
  EXPECT_NE(err_.str().find("swctt fit: the data determine nothing"), std::string::npos);
  const nlohmann::json json = nlohmann::json::parse(dir_.read("well-fit.json"));
  EXPECT_FALSE(json["converged"].get<bool>());
  EXPECT_FALSE(json["determined"].get<bool>());
  for (const auto& p : json["parameters"]) {
    // A parameter may have no interval, written as null, and may lack an upper bound, in which
    // case "upper" is not a number. Where they exist, the interval must stay inside the bounds.
    if (p["interval"].is_null()) continue;
    EXPECT_GE(p["interval"][0].get<double>(), p["lower"].get<double>()) << p;
    if (p["upper"].is_number()) {
      EXPECT_LE(p["interval"][1].get<double>(), p["upper"].get<double>());
    }
  }
}

TEST_F(FitCommand, LayersWhoseBoundsDoNotOverlapAreFitInOneStage) {
  // Each layer's SOR in bounds of its own: no shared first stage, whose
  // bounds would be empty. Every value ends inside its own bounds.
  const std::string deck = test::source_file("examples/two_layers.dat").string();
  // A stage shared by both layers would need one SOR that is at least 0.5 and at most 0.1. The
  // data were made from another deck, so a good fit is not expected: converged or not, either
  // status is accepted, and what counts is where the values end.
  const int status = run({"--deck", deck, "--data", data_.string(), "--out", prefix(), "--free",
                          "SOR1,SOR2", "--bounds", "SOR1=0:0.1,SOR2=0.5:0.9"});
  EXPECT_TRUE(status == 0 || status == 3) << status;
  EXPECT_EQ(out_.str().find("stage 1 of 2"), std::string::npos) << out_.str();
  const nlohmann::json json = nlohmann::json::parse(dir_.read("well-fit.json"));
  ASSERT_EQ(json["parameters"].size(), 2u);
  for (const auto& p : json["parameters"]) {
    EXPECT_GE(p["value"].get<double>(), p["lower"].get<double>()) << p;
    EXPECT_LE(p["value"].get<double>(), p["upper"].get<double>()) << p;
  }
}

TEST_F(FitCommand, ANameThatIsNotUtf8IsWrittenEscaped) {
  // The byte FF cannot occur in UTF-8, while a file name on Linux may hold it. JSON text must be
  // valid UTF-8, so the name is changed there and is no longer usable as a path.
  const std::string deck = (dir_.path() / "base\xFF.dat").string();
  dir_.write("base\xFF.dat", dir_.read("base.dat"));
  ASSERT_EQ(run({"--deck", deck, "--data", data_.string(), "--out", prefix()}), 0) << err_.str();
  const nlohmann::json json = nlohmann::json::parse(dir_.read("well-fit.json"));
  // EF BF BD is the UTF-8 form of U+FFFD, the replacement character, which stands in for the bad
  // byte.
  EXPECT_EQ(json["deck"], (dir_.path() / "base\xEF\xBF\xBD.dat").string());
  // The console text shows the byte as a backslash escape instead, so the reader can still tell
  // which byte it was.
  EXPECT_NE(out_.str().find("base\\xFF.dat' to '"), std::string::npos) << out_.str();
}

TEST_F(FitCommand, ItsOwnResponseTableCanBeFitted) {
  // swctt's response CSV of the true deck: its columns QCUM_bbl, CAAVE_conc
  // and CBAVE_conc are the volume and the two concentrations.
  DeckValues truth = validation_deck(200);
  dir_.write("truth.dat", deck_text(truth));
  // The program runs in the test's directory, and "--csv truth" makes it write truth-response.csv
  // there. No --columns option is given to the fit below, so the headers have to be recognised by
  // themselves.
  const auto scripted = test::run_with_pipes(
      test::swctt_binary(), {"--quiet", "--deck", "truth.dat", "--csv", "truth"}, "", dir_.path());
  ASSERT_EQ(scripted.status, 0) << scripted.err;
  ASSERT_EQ(run({"--deck", deck_.string(), "--data", (dir_.path() / "truth-response.csv").string(),
                 "--out", prefix()}),
            0)
      << err_.str();
  const nlohmann::json json = nlohmann::json::parse(dir_.read("well-fit.json"));
  // The tolerance is 1e-3 here, ten times tighter than the 0.01 allowed for the sampled data of
  // the first test.
  EXPECT_NEAR(json["parameters"][0]["value"].get<double>(), truth.layers[0].SOR, 1e-3);
}

}  // namespace
}  // namespace swctt

namespace swctt {
namespace {

// The worked example of docs/guide/fitting.md: the committed deck and data, made with SOR =
// 0.25, fit back to it from SOR = 0.10.
TEST(FitExample, TheReadmeExampleFindsTheSorItWasMadeWith) {
  const test::TempDir dir;
  std::ostringstream out;
  std::ostringstream err;
  const std::string prefix = (dir.path() / "example").string();
  ASSERT_EQ(run_fit_command(
                {"--deck", test::source_file("docs/fit-example-base.dat").string(), "--data",
                 test::source_file("docs/fit-example-measured.csv").string(), "--out", prefix},
                out, err),
            0)
      << err.str();
  // Status 0 was asserted above, so the fit has converged by the time the JSON is read.
  const nlohmann::json json = nlohmann::json::parse(dir.read("example-fit.json"));
  const auto& sor = json["parameters"][0];
  EXPECT_EQ(sor["name"], "SOR");
  EXPECT_NEAR(sor["value"].get<double>(), 0.25, 0.01);
  // The true value must lie inside the reported interval, whatever small error the fitted value
  // keeps. An interval that is too narrow would fail here even with the value within 0.01.
  EXPECT_LE(sor["interval"][0].get<double>(), 0.25);
  EXPECT_GE(sor["interval"][1].get<double>(), 0.25);
}

}  // namespace
}  // namespace swctt

namespace swctt {
namespace {

// FitCommand is still visible because unnamed namespaces in one source file are the same
// namespace, even when closed and opened again.
TEST_F(FitCommand, TheChartNamesTheTracersByTheirColumnsInTheirUnitWithItsPicture) {
  // The same data under a laboratory's headers.
  std::string csv = dir_.read("m.csv");
  // Only the characters before the first newline are replaced, so the rows keep their numbers and
  // the result differs from m.csv in its header alone.
  csv.replace(0, csv.find('\n'), "QCUM,EtOAc (ppm),EtOH (ppm)");
  const std::filesystem::path lab = dir_.write("lab.csv", csv);
  // The columns are assigned by the name without its unit, "EtOAc=A", although the header reads
  // "EtOAc (ppm)". The unit still has to reach the axis titles and the legend checked below.
  std::vector<std::string> args{"--deck", deck_.string(), "--data",         lab.string(), "--out",
                                prefix(), "--columns",    "EtOAc=A,EtOH=B", "--png"};
  ASSERT_EQ(run(args), 0) << err_.str();
  const std::string svg = dir_.read("well-fit.svg");
  for (const char* text : {"produced concentration (ppm)", "EtOAc (ppm) measured",
                           "EtOH (ppm) fitted", "residual (ppm)", "residuals: measured - fitted"}) {
    EXPECT_NE(svg.find(text), std::string::npos) << text;
  }
  // One caption, under the residuals: the fitted values once.
  EXPECT_EQ(test::occurrences(svg, "fitted: SOR = "), 1);
  // The picture beside it, at twice the chart's size, and named in the JSON.
  const PngPicture png = read_png(dir_.read("well-fit.png"));
  EXPECT_EQ(png.width, 1640);
  // The width alone would also be right for an empty picture; this requires that something was
  // drawn on it.
  EXPECT_GT(png.inked, 0.01);
  const nlohmann::json json = nlohmann::json::parse(dir_.read("well-fit.json"));
  // The JSON records the path with its prefix, while the console line lists just the endings of
  // the files written.
  EXPECT_EQ(json["files"]["png"], prefix() + "-fit.png");
  EXPECT_NE(out_.str().find("-fit.svg, -fit.png\n"), std::string::npos) << out_.str();
}

}  // namespace
}  // namespace swctt
