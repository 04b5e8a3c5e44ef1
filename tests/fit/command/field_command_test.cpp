// `swctt fit` on field data from its command line: the field case of docs/guide/fitting.md
// (docs/fit-field-*: a two-layer deck started far off, data with a cover
// tracer on a time axis), what it prints and writes, and its bad input.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <sstream>

#include "fit/command/command.h"
#include "state/error.h"
#include "support/run_program.h"

namespace swctt {
namespace {

class FieldFitCommand : public ::testing::Test {
 protected:
  int run(const std::vector<std::string>& extra, const std::string& deck = {}) {
    out_.str("");
    err_.str("");
    std::vector<std::string> args{"--deck", deck.empty() ? deck_ : deck, "--data", data_, "--out",
                                  prefix()};
    args.insert(args.end(), extra.begin(), extra.end());
    return run_fit_command(args, out_, err_);
  }
  std::string prefix() const { return (dir_.path() / "field").string(); }
  bool printed(const std::string& line) const { return out_.str().find(line) != std::string::npos; }

  test::TempDir dir_;
  const std::string deck_ = test::source_file("docs/fit-field-base.dat").string();
  const std::string data_ = test::source_file("docs/fit-field-measured.csv").string();
  std::ostringstream out_, err_;
};

constexpr const char* kFree = "SOR,RATEK,XLMIX,FLOW,BG_B,DILUTION";

// The README's case with PARTK's uncertainty and 600 refits: a validation
// of the release tree, not run under the sanitizers (nor the thread one's
// list of FieldFitCommand tests).
class FieldReadmeUncertainty : public FieldFitCommand {};

TEST_F(FieldReadmeUncertainty, TheFirstResultLineGivesTheWholeSpreadOfSor) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "600 refits: run in the release tree";
#endif
  ASSERT_EQ(run({"--free", kFree, "--starts", "8", "--uncertain", "PARTK=4:0.3", "--bootstrap",
                 "200", "--quiet"}),
            0)
      << err_.str();
  // The first line after the starts' lines and their stages.
  std::istringstream lines(out_.str());
  std::string first;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("fitting ", 0) == 0 || line.rfind("the rows stand", 0) == 0 ||
        line.rfind("  stage ", 0) == 0 || line.rfind("start ", 0) == 0) {
      continue;
    }
    first = line;
    break;
  }
  EXPECT_EQ(first.rfind("SOR: P50 ", 0), 0u) << out_.str();
  EXPECT_NE(first.find(", P5-P95 "), std::string::npos) << first;
  EXPECT_NE(first.find("(Monte Carlo, 200 draws of data noise and PARTK; shares of the variance: "),
            std::string::npos)
      << first;
  // PARTK's 7.5 % widens the spread well past the fit's own interval, and
  // the truth lies inside it.
  const nlohmann::json json = nlohmann::json::parse(dir_.read("field-fit.json"));
  const nlohmann::json& sor = json["sor"][0];
  EXPECT_LE(sor["p5_p95"][0].get<double>(), 0.25);
  EXPECT_GE(sor["p5_p95"][1].get<double>(), 0.25);
  const double spread = sor["p5_p95"][1].get<double>() - sor["p5_p95"][0].get<double>();
  const double linear = sor["interval"][1].get<double>() - sor["interval"][0].get<double>();
  EXPECT_GT(spread, 2 * linear);
}

TEST_F(FieldFitCommand, TheReadmeCaseFitsInStagesOnATimeAxisFromEightStarts) {
  ASSERT_EQ(run({"--free", kFree, "--starts", "8"}), 0) << err_.str();
  EXPECT_TRUE(printed("50 values of CA, 50 of CB, 50 of CC (the cover tracer)\n")) << out_.str();
  EXPECT_TRUE(
      printed("the rows stand at column 1 (TIME), days since the production start, at QPTOT = 500 "
              "bbl/day\n"));
  EXPECT_TRUE(
      printed("fitting from 8 starts side by side, each in 2 stages:\n"
              "  stage 1 of 2: the cover tracer alone: XLMIX,FLOW1,DILUTION\n"
              "  stage 2 of 2: all tracers: SOR,RATEK,XLMIX,FLOW1,BG_B,DILUTION\n"));
  for (int i = 1; i <= 8; ++i) EXPECT_TRUE(printed("start " + std::to_string(i) + " of 8"));
  EXPECT_TRUE(printed("correlations of the fitted values:\n"));
  EXPECT_TRUE(printed("best of 8 starts: start "));

  const nlohmann::json json = nlohmann::json::parse(dir_.read("field-fit.json"));
  EXPECT_TRUE(json["converged"].get<bool>());
  const auto& sor = json["parameters"][0];
  EXPECT_EQ(sor["name"], "SOR");
  EXPECT_NEAR(sor["value"].get<double>(), 0.25, 0.015);
  EXPECT_LE(sor["interval"][0].get<double>(), 0.25);
  EXPECT_GE(sor["interval"][1].get<double>(), 0.25);
  EXPECT_EQ(json["axis"]["unit"], "days");
  EXPECT_EQ(json["axis"]["header"], "TIME");
  EXPECT_TRUE(json["cover_tracer"]["stage"].get<bool>());
  EXPECT_EQ(json["stages"][0]["name"], "cover");
  EXPECT_EQ(json["stages"][1]["name"], "all");
  EXPECT_EQ(json["measured_values"]["CC"], 50);
  // The correlation matrix: six values, symmetric, ones on its diagonal.
  const auto& matrix = json["correlation"]["matrix"];
  ASSERT_EQ(matrix.size(), 6u);
  for (std::size_t j = 0; j < 6; ++j) {
    EXPECT_EQ(matrix[j][j].get<double>(), 1);
    for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(matrix[j][k], matrix[k][j]);
  }
  EXPECT_TRUE(json["aic"].is_number());
  EXPECT_LT(json["aic"].get<double>(), json["bic"].get<double>());  // ln 150 > 2
  EXPECT_EQ(json["starts"]["fits"].size(), 8u);
  EXPECT_EQ(json["starts"]["seed"], 1);
  EXPECT_TRUE(json["alternatives"].is_array());
  // The misfit's own values at the fit: a recovery near the 85 % the data
  // were made with.
  EXPECT_NEAR(json["adjustment"]["DILUTION"].get<double>(), 0.85, 0.02);

  const std::string csv = dir_.read("field-fit.csv");
  EXPECT_EQ(csv.substr(0, csv.find('\n')),
            "QCUM_bbl,CA_measured,CA_fitted,CB_measured,CB_fitted,CC_measured,CC_fitted,time_days");
  const std::string svg = dir_.read("field-fit.svg");
  // A, B and the cover tracer on one panel, by their columns' names, with
  // their residuals below.
  EXPECT_NE(svg.find("CC measured"), std::string::npos);
  EXPECT_NE(svg.find("CB fitted"), std::string::npos);
  EXPECT_NE(svg.find("residuals: measured - fitted"), std::string::npos);
  EXPECT_NE(svg.find("days since the production start"), std::string::npos);
}

TEST_F(FieldFitCommand, WithoutTheCoverTracerTheLayersOwnSorsHaveASecondOptimum) {
  // The layers' own SORs, flow and mixing length: from A and B alone a
  // second optimum, an oil-free first layer with a longer mixing length,
  // comes within 10 % of the best; with the cover tracer it is dearer.
  const std::vector<std::string> args{"--free", "SOR1,SOR2,RATEK,XLMIX,FLOW,BG_B,DILUTION",
                                      "--starts", "8"};
  std::vector<std::string> without = args;
  without.insert(without.end(), {"--columns", "CC=none"});
  ASSERT_EQ(run(without), 0) << err_.str();
  EXPECT_TRUE(printed("measured data: column 4 (CC) passed over")) << out_.str();
  EXPECT_TRUE(
      printed("distinct optima within 10 % of its cost (the data do not single out one):\n"))
      << out_.str();
  const nlohmann::json json = nlohmann::json::parse(dir_.read("field-fit.json"));
  ASSERT_EQ(json["alternatives"].size(), 1u);
  EXPECT_LT(json["alternatives"][0]["values"][0]["value"].get<double>(), 0.05);  // SOR1
  EXPECT_LE(json["alternatives"][0]["cost"].get<double>(), 1.1 * json["cost"].get<double>());

  ASSERT_EQ(run(args), 0) << err_.str();
  EXPECT_TRUE(printed("no other start found a distinct optimum within 10 % of its cost\n"))
      << out_.str();
}

TEST_F(FieldFitCommand, PerLayerMixingLengthsAreWarnedOfAsTradingAgainstTheFlow) {
  ASSERT_EQ(run({"--free", "SOR,RATEK,XLMIX1,XLMIX2,FLOW,BG_B,DILUTION"}), 0) << err_.str();
  EXPECT_TRUE(printed("warning: XLMIX2 and FLOW1 are correlated (r = -0.9")) << out_.str();
  const nlohmann::json json = nlohmann::json::parse(dir_.read("field-fit.json"));
  ASSERT_FALSE(json["warnings"].empty());
  EXPECT_NE(json["warnings"][0].get<std::string>().find("XLMIX2 and FLOW1 are correlated"),
            std::string::npos);
  // Three stages: the cover tracer's, one mixing length for both layers, all.
  EXPECT_EQ(json["stages"].size(), 3u);
}

TEST_F(FieldFitCommand, BadInputIsNamedWithTheOptionTheFileOrTheLine) {
  const auto no_rate = dir_.write("no-rate.dat", [] {
    std::string deck = test::read_file(test::source_file("docs/fit-field-base.dat"));
    deck.replace(deck.find("500 500"), 7, "500 0");
    return deck;
  }());
  struct Case {
    int line;
    std::vector<std::string> args;
    int status;
    std::string message;    ///< the error's, or a line of standard error
    std::string deck = {};  ///< in place of the guide's
  };
  const std::string data = data_;
  const Case cases[] = {
      {__LINE__,
       {"--starts", "0"},
       2,
       "swctt fit: --starts: '0' is not a whole number from 1 to 10000\n"},
      {__LINE__, {"--stages", "flow,all"}, 2, "--stages: 'flow,all' is not all or cover,all"},
      {__LINE__,
       {"--stages", "cover,all", "--columns", "CC=none"},
       2,
       "--stages cover,all: the cover tracer's stage needs measured values of the cover tracer (a "
       "CC column)"},
      {__LINE__,
       {"--stages", "cover,all", "--free", "SOR,RATEK"},
       2,
       "--stages cover,all: none of the free values (SOR,RATEK) is the flow's (XLMIX, FLOW, "
       "DILUTION, BG_C, SCALE_C)"},
      {__LINE__,
       {"--cover-slug", "0"},
       2,
       "swctt fit: --cover-slug 0: the cover tracer's slug time must be more than 0\n"},
      {__LINE__, {"--cover-slug", "1.5"}, 2, "--cover-slug 1.5: the cover tracer's slug time"},
      {__LINE__,
       {"--columns", "TIME=weeks"},
       2,
       "--columns: 'TIME=weeks': 'weeks' is not a column role (volume, step, days, hours, minutes, "
       "seconds, datetime, A, B, C or none)"},
      {__LINE__,
       {"--columns", "Elapsed=hours"},
       1,
       "measured data '" + data + "' line 1: no column 'Elapsed' (named by --columns)"},
      {__LINE__,
       {"--free", "SOR,DILUTION", "--bounds", "DILUTION=0.5:1.5"},
       2,
       "--bounds: 'DILUTION=0.5:1.5': DILUTION must be in (0, 1]"},
      {__LINE__,
       {},
       1,
       "measured data '" + data +
           "' column 1 (TIME): the times need the deck's production rate to give volumes, and its "
           "QPTOT is 0",
       no_rate.string()},
      {__LINE__,
       {"--scan", "DILUTION=0.5:1:0.1"},
       2,
       "--scan: 'DILUTION' is a value of the misfit alone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line);
    int status = 0;
    std::string message;
    try {
      status = run(c.args, c.deck);
      message = err_.str();
    } catch (const Error& error) {
      status = error.status();
      message = error.what();
    }
    EXPECT_EQ(status, c.status);
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    EXPECT_FALSE(dir_.exists("field-fit.json"));
  }
}

TEST_F(FieldFitCommand, AVolumeBesideTheTimeIsUsedAndSaidSo) {
  // The time and the volume it stands for, side by side: the volume is used.
  std::string text = test::read_file(data_);
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  std::string both = "TIME,QCUM," + line.substr(line.find(',') + 1) + "\n";
  while (std::getline(in, line)) {
    const double days = std::stod(line.substr(0, line.find(',')));
    both += line.substr(0, line.find(',')) + "," + std::to_string(days * 500) +
            line.substr(line.find(',')) + "\n";
  }
  const auto file = dir_.write("both.csv", both);
  std::vector<std::string> args{"--deck", deck_, "--data", file.string(), "--out", prefix()};
  out_.str("");
  ASSERT_EQ(run_fit_command(args, out_, err_), 0) << err_.str();
  EXPECT_TRUE(
      printed("measured data: columns 2 (QCUM) and 1 (TIME) both place the rows: the volume "
              "is used, the time is passed over\n"))
      << out_.str();
  EXPECT_FALSE(printed("the rows stand at"));
}

}  // namespace
}  // namespace swctt
