// `swctt fit` from its command line: the files it writes, the deck it writes
// run by the console program, and its exit statuses.
#include "fit/fit_command.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <sstream>

#include "fit/deck_values.h"
#include "fit/forward_model.h"
#include "fit/synthetic_data.h"
#include "state/error.h"
#include "support/run_program.h"

namespace swctt {
namespace {

// Gives each test its own directory with measured data and a base deck, and runs the command in
// this process, so that its status, its two streams and its files can all be checked.
class FitCommand : public ::testing::Test {
 protected:
  // The data are sampled from the model's run of truth, while the deck starts away from it at SOR
  // 0.1 and RATEK 0.05, so a fit has to move to succeed. The data set appended after it holds the
  // true values.
  void SetUp() override {
    DeckValues truth = validation_deck(200);
    ForwardModel model;
    data_ = dir_.write("m.csv", measured_csv(sample_response(model.run(truth), SamplingPlan{})));
    DeckValues start = truth;
    start.layers[0].SOR = 0.1f;
    start.layers[0].RATEK = 0.05f;
    start.data_set.MORE = 1;  // a second data set follows, which the fit leaves alone
    deck_ = dir_.write("base.dat", deck_text(start) + deck_text(truth));
  }

  // Empties both streams first, so the checks after a second call see only that call's text. An
  // Error thrown by the command passes through to the test and is not turned into a status here.
  int run(const std::vector<std::string>& args) {
    out_.str("");
    err_.str("");
    return run_fit_command(args, out_, err_);
  }

  // The smallest command line that fits: without --free or --scan, SOR and RATEK are the values
  // fitted.
  std::vector<std::string> basic() const {
    return {"--deck", deck_.string(), "--data", data_.string(), "--out", prefix()};
  }
  // The command appends its own endings to this path, such as -fit.json, -fitted.dat and
  // -scan.csv.
  std::string prefix() const { return (dir_.path() / "well").string(); }

  testing::TempDir dir_;
  std::filesystem::path data_, deck_;
  std::ostringstream out_, err_;
};

TEST_F(FitCommand, WritesTheResultAndADeckTheConsoleProgramRuns) {
  ASSERT_EQ(run(basic()), 0) << err_.str();
  const std::string out = out_.str();
  EXPECT_NE(out.find("iteration   0  cost "), std::string::npos) << out;
  // The first line printed must show the start values of the first data set; the second one, which
  // holds the true values, would print others.
  EXPECT_NE(out.find("  SOR 0.1  RATEK 0.05\n"), std::string::npos) << out;
  EXPECT_NE(out.find("converged: "), std::string::npos) << out;

  const nlohmann::json json = nlohmann::json::parse(dir_.read("well-fit.json"));
  EXPECT_TRUE(json["converged"].get<bool>());
  ASSERT_EQ(json["parameters"].size(), 2u);
  const double sor = json["parameters"][0]["value"].get<double>();
  EXPECT_NEAR(sor, 0.25, 0.01);
  const auto interval = json["parameters"][0]["interval"];
  EXPECT_LT(interval[0].get<double>(), sor);
  EXPECT_GT(interval[1].get<double>(), sor);
  // The sor section repeats the fitted parameter, so the two numbers must be equal to the last
  // digit, not just near.
  EXPECT_EQ(json["sor"][0]["value"].get<double>(), sor);
  EXPECT_GT(json["forward_runs"].get<int>(), json["iterations"].get<int>());

  // The fitted deck: the first data set alone, MORE = 0, the fitted SOR in
  // the layer record; the console program runs it to its stop message.
  const std::string fitted = dir_.read("well-fitted.dat");
  // The spacing is part of the text searched for, so a change to the deck's column layout fails
  // here too.
  EXPECT_NE(fitted.find("0 0                                        NPRINT MORE\n"), std::string::npos)
      << fitted;
  EXPECT_NE(fitted.find("fitted: SOR RATEK"), std::string::npos) << fitted;
  // The program runs inside the temporary directory, so the deck is named without a path and
  // DUNMOL.OUT lands beside it. The line break is its standard input.
  const auto console = testing::run_with_pipes(testing::swctt_binary(), {"well-fitted.dat"}, "\n",
                                               dir_.path());
  EXPECT_EQ(console.status, 0) << console.err;
  EXPECT_NE(console.out.find("Stop - Program terminated."), std::string::npos);
  EXPECT_NE(dir_.read("DUNMOL.OUT").find("CALCULATED BETA"), std::string::npos);

  // The table: a header and one row per measured row.
  const std::string csv = dir_.read("well-fit.csv");
  // The data have no C column, so the table has none either.
  EXPECT_EQ(csv.substr(0, csv.find('\n')), "QCUM_bbl,CA_measured,CA_fitted,CB_measured,CB_fitted");
  const std::string measured = dir_.read("m.csv");
  // Both files have one header line, so equal counts of line breaks mean equal numbers of rows.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), std::count(measured.begin(), measured.end(), '\n'));
  const std::string svg = dir_.read("well-fit.svg");
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find("</svg>"), std::string::npos);
}

TEST_F(FitCommand, AFitThatDoesNotConvergeWritesWhatItHasAndExits3) {
  std::vector<std::string> args = basic();
  // One iteration is too few to get from SOR 0.1 to the solution, which forces the unconverged
  // ending.
  args.insert(args.end(), {"--max-iterations", "1"});
  EXPECT_EQ(run(args), 3);
  EXPECT_NE(err_.str().find("swctt fit: the fit did not converge"), std::string::npos) << err_.str();
  EXPECT_NE(out_.str().find("did not converge: "), std::string::npos);
  // The files are written in spite of status 3, so whoever reads the JSON has to look at converged
  // before using the values.
  EXPECT_FALSE(nlohmann::json::parse(dir_.read("well-fit.json"))["converged"].get<bool>());
  EXPECT_TRUE(dir_.exists("well-fitted.dat"));
}

TEST_F(FitCommand, ScanWithoutFreeRunsTheDecksValuesOverTheGrid) {
  std::vector<std::string> args = basic();
  // The grid reads first:last:step, here 0.15, 0.20, 0.25, 0.30 and 0.35.
  args.insert(args.end(), {"--scan", "SOR=0.15:0.35:0.05", "--threads", "3"});
  ASSERT_EQ(run(args), 0) << err_.str();
  EXPECT_FALSE(dir_.exists("well-fit.json"));  // nothing fitted
  const std::string csv = dir_.read("well-scan.csv");
  EXPECT_EQ(csv.substr(0, csv.find('\n')), "SOR,sum_of_squares,residual_rms,failure");
  // Five grid values and the header make six lines.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 6);
  // The last grid value must be present: rounding in the steps of 0.05 may not drop it.
  EXPECT_NE(dir_.read("well-scan.svg").find("SOR = 0.35"), std::string::npos);
}

TEST_F(FitCommand, ScanAfterAFitHoldsTheOtherValuesAtTheirBest) {
  std::vector<std::string> args = basic();
  // Naming --free together with --scan asks for the fit first; with --scan alone nothing is
  // fitted.
  args.insert(args.end(), {"--free", "SOR,RATEK", "--scan", "SOR=0.15:0.35:0.05"});
  ASSERT_EQ(run(args), 0) << err_.str();
  EXPECT_TRUE(dir_.exists("well-fit.json"));
  // With RATEK at its fitted value the grid's best SOR is the one the data
  // were made with (the deck's RATEK, 0.05, would put it at 0.2).
  EXPECT_NE(out_.str().find("smallest misfit at SOR = 0.25\n"), std::string::npos) << out_.str();
}

TEST_F(FitCommand, UsageErrorsExit2) {
  // A missing option is reported through the returned status and the error stream, with the usage
  // text; a bad parameter name, further down, is thrown as an Error that carries its status.
  EXPECT_EQ(run({"--data", data_.string()}), 2);
  EXPECT_NE(err_.str().find("--deck is required"), std::string::npos) << err_.str();
  EXPECT_NE(err_.str().find("usage: swctt fit --deck BASE"), std::string::npos);
  // Help that was asked for is no error: status 0, and the text goes to the output stream.
  EXPECT_EQ(run({"--help"}), 0);
  EXPECT_NE(out_.str().find("first data set"), std::string::npos);
  std::vector<std::string> args = basic();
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
  const auto bad = dir_.write("bad.csv", "QCUM,CA\n1,2\n1,3\n");
  try {
    run({"--deck", deck_.string(), "--data", bad.string(), "--out", prefix()});
    FAIL();
  } catch (const Error& error) {
    EXPECT_EQ(error.status(), 1);
    // The message gives the path just as it was passed to --data, so the expected text is built
    // from the same string.
    EXPECT_EQ(std::string(error.what()), "measured data '" + bad.string() +
                                             "' line 3 column 1 (QCUM): the volume does not "
                                             "increase (the row before has 1)");
  }
}

}  // namespace
}  // namespace swctt

namespace swctt {
namespace {

// The README's worked example: the committed deck and data, made with SOR =
// 0.25, fit back to it from SOR = 0.10.
TEST(FitExample, TheReadmeExampleFindsTheSorItWasMadeWith) {
  // Results go to a temporary directory, which keeps the source tree with the committed inputs
  // unchanged.
  const testing::TempDir dir;
  std::ostringstream out;
  std::ostringstream err;
  const std::string prefix = (dir.path() / "example").string();
  ASSERT_EQ(run_fit_command({"--deck", testing::source_file("docs/fit-example-base.dat").string(),
                             "--data", testing::source_file("docs/fit-example-measured.csv").string(),
                             "--out", prefix},
                            out, err),
            0)
      << err.str();
  const nlohmann::json json = nlohmann::json::parse(dir.read("example-fit.json"));
  const auto& sor = json["parameters"][0];
  EXPECT_EQ(sor["name"], "SOR");
  EXPECT_NEAR(sor["value"].get<double>(), 0.25, 0.01);
  // The interval has to contain the true 0.25 itself, a stronger demand than enclosing the fitted
  // value.
  EXPECT_LE(sor["interval"][0].get<double>(), 0.25);
  EXPECT_GE(sor["interval"][1].get<double>(), 0.25);
}

}  // namespace
}  // namespace swctt
