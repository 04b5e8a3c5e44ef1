// `swctt design` from its command line: the printed comparison, the three
// files of a plan and of a grid search, the exit statuses and the messages
// of bad input.
#include "design/design_command.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

#include "cli/xml_check.h"
#include "fit/free_values/deck_values.h"
#include "output/png_image.h"
#include "state/error.h"
#include "support/report_text.h"
#include "support/run_program.h"
#include "support/synthetic_data.h"

namespace swctt {
namespace {

using swctt::test::occurrences;

class DesignCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // The validation deck at 200 production steps, a plan of 1500 bbl.
    deck_ = dir_.write("plan.dat", deck_text(validation_deck(200)));
  }

  int run(std::vector<std::string> args, bool terminal = false) {
    out_.str("");
    err_.str("");
    args.insert(args.begin(), {"--deck", deck_.string(), "--out", prefix(), "--threads", "3"});
    return run_design_command(args, out_, err_, std::nullopt, terminal);
  }

  std::string prefix() const { return (dir_.path() / "plan").string(); }
  nlohmann::json json() const { return nlohmann::json::parse(dir_.read("plan-design.json")); }
  std::vector<std::string> csv_lines() const {
    std::vector<std::string> lines;
    std::istringstream in(dir_.read("plan-design.csv"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  test::TempDir dir_;
  std::filesystem::path deck_;
  std::ostringstream out_, err_;
};

TEST_F(DesignCommand, APlanPrintsThePredictedAndTheSimulatedErrorSideBySide) {
  ASSERT_EQ(run({"--check", "40", "--samples", "60"}), 0) << err_.str();
  const std::string out = out_.str();
  EXPECT_NE(
      out.find(
          "for SOR = 0.25: 60 samples of 1499.25 bbl produced, noise 2 % of each tracer's peak"),
      std::string::npos)
      << out;
  EXPECT_NE(out.find("  value   predicted SE   simulated SD   ratio   mean fitted"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("checked by 40 simulated tests (seed 1), each fitted: 40 converged"),
            std::string::npos);
  EXPECT_NE(out.find("wrote " + prefix() + "-design.json, -design.csv, -design.svg"),
            std::string::npos);
  EXPECT_EQ(err_.str(), "");

  const nlohmann::json j = json();
  EXPECT_EQ(j["program"], "swctt design");
  EXPECT_EQ(j["guess"]["SOR"], 0.25);
  EXPECT_EQ(j["free"], (std::vector<std::string>{"SOR", "RATEK"}));
  EXPECT_TRUE(j["determined"].get<bool>());
  EXPECT_TRUE(j["search"].is_null());
  const nlohmann::json& prediction = j["design"]["prediction"];
  EXPECT_EQ(prediction["measured_values"], 120);
  EXPECT_EQ(j["design"]["values"]["sampling"]["samples"], 60);
  const double se = prediction["parameters"][0]["standard_error"].get<double>();
  EXPECT_EQ(prediction["sor_standard_error"].get<double>(), se);
  EXPECT_EQ(j["check"]["values"][0]["predicted_standard_error"].get<double>(), se);
  EXPECT_EQ(j["check"]["draws"], 40);
  EXPECT_EQ(prediction["correlation"]["matrix"][0][0].get<double>(), 1);
  EXPECT_TRUE(j["warnings"].empty());

  // One row for the plan: its values, totals and errors.
  const std::vector<std::string> lines = csv_lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(
      lines[0].rfind(
          "TINJ,TFLOW,TSOAK,TPROD,QITOT,QPTOT,sample_every_bbl,samples,injected_bbl,days,", 0),
      0u)
      << lines[0];
  EXPECT_EQ(lines[1].rfind("0.5,1,5,", 0), 0u) << lines[1];
  EXPECT_EQ(test::xml_problems(dir_.path() / "plan-design.svg"), "");
  // A point per sample of each tracer, and one in the legend for each.
  EXPECT_EQ(occurrences(dir_.read("plan-design.svg"), "<circle"), 2 * 60 + 2);
}

TEST_F(DesignCommand, AGridSearchWritesItsTableChartAndBestDesign) {
  ASSERT_EQ(run({"--check", "0", "--vary", "TSOAK=2:8:2", "--vary", "QITOT=250:500:250", "--limit",
                 "DAYS=10,INJECTED=400", "--quiet"}),
            0)
      << err_.str();
  EXPECT_EQ(out_.str(), "") << "--quiet prints nothing";
  const nlohmann::json j = json();
  const nlohmann::json& search = j["search"];
  ASSERT_EQ(search["designs"].size(), 8u);
  // DAYS = 1 + TSOAK + 3 (less a tenth of a step): TSOAK 8 is beyond 10 days;
  // INJECTED = QITOT x 1 day: 500 bbl/day is beyond 400.
  EXPECT_EQ(search["within_limits"], 3);
  for (const nlohmann::json& d : search["designs"]) {
    const double soak = d["values"]["TSOAK"].get<double>();
    const double rate = d["values"]["QITOT"].get<double>();
    EXPECT_EQ(d["within_limits"].get<bool>(), soak < 8 && rate < 400) << d.dump();
    EXPECT_TRUE(d["determined"].get<bool>()) << d.dump();
  }
  // The best design is the one of least error among those within the limits.
  const nlohmann::json& best = search["best"];
  double least = 1;
  for (const nlohmann::json& d : search["designs"]) {
    if (d["within_limits"].get<bool>())
      least = std::min(least, d["sor_standard_error"].get<double>());
  }
  EXPECT_EQ(best["sor_standard_error"].get<double>(), least);
  EXPECT_TRUE(search["designs"][best["index"].get<std::size_t>()]["within_limits"].get<bool>());
  EXPECT_EQ(j["design"]["values"]["TSOAK"], best["values"]["TSOAK"]);
  EXPECT_EQ(j["design"]["prediction"]["sor_standard_error"].get<double>(), least);
  EXPECT_TRUE(j["check"].is_null());

  EXPECT_EQ(csv_lines().size(), 9u);
  const std::string svg = dir_.read("plan-design.svg");
  EXPECT_EQ(test::xml_problems(dir_.path() / "plan-design.svg"), "");
  EXPECT_EQ(test::render_problems(dir_.path() / "plan-design.svg"), "");
  EXPECT_NE(svg.find("predicted standard error of SOR"), std::string::npos);
  EXPECT_NE(svg.find("best: TSOAK"), std::string::npos);
  // Two heat maps, each with the best cell outlined.
  EXPECT_EQ(occurrences(svg, "stroke=\"#d62728\" stroke-width=\"2.5\""), 2);
}

TEST_F(DesignCommand, ADesignThatCannotRunIsKeptWithItsReason) {
  // A slug of 1.5 days is longer than the day of injection; TPROD 16 days
  // is 1067 steps of 0.015 days, beyond the step tables.
  ASSERT_EQ(run({"--check", "0", "--vary", "TINJ=0.5:1.5:1", "--vary", "TPROD=2.9985:16:13.0015"}),
            0)
      << err_.str();
  const nlohmann::json designs = json()["search"]["designs"];
  ASSERT_EQ(designs.size(), 4u);
  EXPECT_TRUE(designs[0]["evaluated"].get<bool>());
  EXPECT_FALSE(designs[1]["evaluated"].get<bool>());
  EXPECT_EQ(designs[1]["failure"],
            "deck 'the design': the first data set is refused: TPROD / DT exceeds 1000")
      << designs[1].dump();
  for (const std::size_t i : {2u, 3u}) {
    EXPECT_EQ(designs[i]["failure"],
              "the slug (TINJ 1.5 days) is longer than the injection (TFLOW 1 days)");
    EXPECT_TRUE(designs[i]["sor_standard_error"].is_null());
  }
  EXPECT_EQ(json()["search"]["best"]["index"], 0);
  // Every row of the table has a cell under every heading.
  const std::vector<std::string> lines = csv_lines();
  ASSERT_EQ(lines.size(), 5u);
  const auto cells = [](const std::string& line) {
    std::size_t n = 1;
    bool quoted = false;
    for (const char c : line) {
      if (c == '"') quoted = !quoted;
      if (c == ',' && !quoted) ++n;
    }
    return n;
  };
  for (const std::string& line : lines) EXPECT_EQ(cells(line), cells(lines[0])) << line;
  EXPECT_NE(lines[3].find(",the slug (TINJ 1.5 days) is longer"), std::string::npos) << lines[3];
}

TEST_F(DesignCommand, AProgressLineOnATerminalOnlyAndNotWithQuiet) {
  const std::vector<std::string> args{"--check", "6", "--samples", "30", "--vary", "TSOAK=2:4:2"};
  ASSERT_EQ(run(args, true), 0) << err_.str();
  const std::string shown = err_.str();
  EXPECT_NE(shown.find("\rdesign search: 0 / 2 designs"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\rsimulated tests: 6 / 6 fits"), std::string::npos) << shown;
  // The line is cleared at the end, before the warnings (the best of two
  // soaks lies on the grid's edge).
  const std::string warning = "swctt design: warning: the best design lies on the edge";
  ASSERT_NE(shown.find(warning), std::string::npos) << shown;
  EXPECT_EQ(shown[shown.find(warning) - 1], '\r');
  const std::string warnings_only = shown.substr(shown.find(warning));
  std::vector<std::string> quiet = args;
  quiet.push_back("--quiet");
  ASSERT_EQ(run(quiet, true), 0);
  EXPECT_EQ(err_.str(), warnings_only);
  ASSERT_EQ(run(args, false), 0);
  EXPECT_EQ(err_.str(), warnings_only);
}

TEST_F(DesignCommand, APlanThatDeterminesNothingSaysSoAndExitsThree) {
  EXPECT_EQ(run({"--samples", "1"}), 3);
  EXPECT_NE(
      out_.str().find(
          "SOR is undetermined by this plan: the samples give 2 measured values for 2 free values"),
      std::string::npos)
      << out_.str();
  EXPECT_NE(err_.str().find("swctt design: warning: SOR is undetermined by this plan"),
            std::string::npos);
  const nlohmann::json j = json();
  EXPECT_FALSE(j["determined"].get<bool>());
  EXPECT_TRUE(j["design"]["prediction"]["sor_standard_error"].is_null());
  EXPECT_TRUE(j["check"].is_null());
}

TEST_F(DesignCommand, BadInputIsAUsageErrorWithAClearMessage) {
  struct Case {
    int line;
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {__LINE__,
       {"--vary", "SOR=0.1:0.3:0.1"},
       "'SOR' is not a value of the plan that a design may change"},
      {__LINE__, {"--vary", "XLMIX=0.1:0.3:0.1"}, "'XLMIX' is not a value of the plan"},
      {__LINE__,
       {"--vary", "TSOAK=1:101:1", "--vary", "TINJ=0.01:1:0.01"},
       "the grid has 10100 designs, more than 10000"},
      {__LINE__,
       {"--vary", "TSOAK=1:3:1", "--limit", "DAYS=4"},
       "no design of the grid meets the limits (DAYS <= 4 days): the least the grid reaches is "
       "INJECTED 500 bbl, DAYS 4.9985, SAMPLES 100"},
      {__LINE__, {"--limit", "SAMPLES=50"}, "the plan does not meet the limits (SAMPLES <= 50)"},
      {__LINE__, {"--sor", "1"}, "--sor: 1 is not a residual oil saturation: it must be in [0, 1)"},
      {__LINE__,
       {"--sor", "-0.1"},
       "--sor: -0.1 is not a residual oil saturation: it must be in [0, 1)"},
      {__LINE__, {"--sor", "0.995"}, "above the fit's bound of SOR, 0.99"},
      {__LINE__, {"--free", "RATEK"}, "--free: the design is for SOR"},
      {__LINE__, {"--free", "SOR,FOO"}, "'FOO' is not a parameter"},
      {__LINE__,
       {"--uncertain", "XLMIX=0.5:0.1"},
       "'XLMIX': the design takes the uncertainty of PARTK only"},
      {__LINE__, {"--uncertain", "PARTK=4:0"}, "the SD must be positive"},
      {__LINE__, {"--noise", "-2"}, "--noise: '-2' is not a noise level"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line);
    int status = 0;
    try {
      status = run(c.args);
    } catch (const Error& error) {
      status = error.status();
      err_ << error.what();
    }
    EXPECT_EQ(status, 2);
    EXPECT_NE(err_.str().find(c.message), std::string::npos) << err_.str();
    EXPECT_FALSE(dir_.exists("plan-design.json")) << "nothing is written";
  }
  // Options CLI11 itself refuses.
  EXPECT_EQ(run({"--samples", "10", "--sample-every", "20"}), 2);
  EXPECT_NE(err_.str().find("excludes"), std::string::npos) << err_.str();
  EXPECT_EQ(run({"--check", "-1"}), 2);
}

}  // namespace
}  // namespace swctt

namespace swctt {
namespace {

TEST_F(DesignCommand, WarnsOfABestDesignOnTheGridsEdgeAndOfACutTail) {
  // Production of 0.5 or 1 day, a sample every 15 bbl: the longer, with
  // more samples, is best, on the grid's upper edge, and ends 500 bbl in,
  // when A (peaking near 340 bbl) is still at some 60 % of its peak and B
  // (peaking near 150 bbl) is down to a few per cent of its own.
  ASSERT_EQ(run({"--vary", "TPROD=0.5:1:0.5", "--sample-every", "15", "--check", "0", "--png",
                 "--html", (dir_.path() / "plan.html").string()}),
            0)
      << err_.str();
  const std::string err = err_.str();
  EXPECT_NE(err.find("swctt design: warning: the best design lies on the edge of the grid searched "
                     "(TPROD = 1, its highest value)"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("swctt design: warning: production ends with CA at "), std::string::npos)
      << err;
  EXPECT_EQ(err.find("production ends with CB"), std::string::npos) << err;
  // The picture and the page.
  const PngPicture png = read_png(dir_.read("plan-design.png"));
  EXPECT_GT(png.width, 1000);
  EXPECT_GT(png.inked, 0.01);
  const std::string html = dir_.read("plan.html");
  EXPECT_NE(html.find("<p class=\"headline\">best design: TPROD 1 days: predicted standard error "
                      "of SOR "),
            std::string::npos);
  EXPECT_NE(html.find("<li>warning: the best design lies on the edge"), std::string::npos);
  EXPECT_EQ(occurrences(html, "<svg"), 1u);
  EXPECT_NE(
      out_.str().find("-design.svg, -design.png\nwrote " + (dir_.path() / "plan.html").string()),
      std::string::npos)
      << out_.str();
}

TEST_F(DesignCommand, APlanProducedOutHasNoDesignWarnings) {
  // Three days, 1500 bbl: A is down to a few per cent of its peak.
  ASSERT_EQ(run({"--check", "0"}), 0) << err_.str();
  EXPECT_EQ(err_.str().find("the best design lies on the edge"), std::string::npos) << err_.str();
  EXPECT_EQ(err_.str().find("production ends with"), std::string::npos) << err_.str();
}

}  // namespace
}  // namespace swctt
