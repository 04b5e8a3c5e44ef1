// `swctt fit` with --profile, --uncertain, --bootstrap and --posterior: the
// files and the JSON they add, the messages of bad input, the warnings of a
// chain that does not mix, the progress line (a terminal only, never with
// --quiet), and files that do not depend on the number of threads.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "fit/command/command.h"
#include "fit/free_values/deck_values.h"
#include "fit/model/forward_model.h"
#include "state/error.h"
#include "stats/summary.h"
#include "support/run_program.h"
#include "support/synthetic_data.h"

namespace swctt {
namespace {

class FitCommandUncertainty : public ::testing::Test {
 protected:
  void SetUp() override {
    DeckValues truth = validation_deck(60);
    truth.layers[0].XLMIX = 1;
    ForwardModel model;
    data_ = dir_.write("m.csv", measured_csv(sample_response(model.run(truth), SamplingPlan{})));
    DeckValues start = truth;
    start.layers[0].SOR = 0.2f;
    start.layers[0].RATEK = 0.08f;
    deck_ = dir_.write("base.dat", deck_text(start));
  }

  int run(std::vector<std::string> extra, bool terminal = false) {
    std::vector<std::string> args{"--deck",       deck_.string(), "--data",
                                  data_.string(), "--out",        (dir_.path() / "well").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    out_.str("");
    err_.str("");
    return run_fit_command(args, out_, err_, std::nullopt, terminal);
  }

  // The message of a refused command line (status 2), or "accepted".
  std::string refusal(const std::vector<std::string>& extra) {
    try {
      const int status = run(extra);
      if (status == 2) return err_.str().substr(0, err_.str().find('\n'));
    } catch (const Error& error) {
      EXPECT_EQ(error.status(), 2) << error.what();
      return error.what();
    }
    return "accepted";
  }

  test::TempDir dir_;
  std::filesystem::path data_, deck_;
  std::ostringstream out_, err_;
};

// The values of column `name` in the rows of `loop` of an ensemble table.
std::vector<double> column(const std::string& csv, const std::string& loop,
                           const std::string& name) {
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);
  std::vector<std::string> header;
  std::istringstream head(line);
  for (std::string cell; std::getline(head, cell, ',');) header.push_back(cell);
  const auto at =
      static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
  std::vector<double> values;
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::istringstream row(line);
    for (std::string cell; std::getline(row, cell, ',');) cells.push_back(cell);
    if (cells[0] == loop && !cells[at].empty()) values.push_back(std::stod(cells[at]));
  }
  return values;
}

// The first line of the result, after the lines of the fit's course.
std::string first_result_line(const std::string& out) {
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("fitting ", 0) == 0 || line.rfind("iteration ", 0) == 0) continue;
    return line;
  }
  return "";
}

TEST_F(FitCommandUncertainty, TheFirstResultLineCarriesTheWholeSpreadOfSor) {
  ASSERT_EQ(run({"--uncertain", "PARTK=4:0.3", "--bootstrap", "40", "--quiet"}), 0) << err_.str();
  const std::string out = out_.str();
  const std::string first = first_result_line(out);
  // The percentiles of the loop's own draws (Hyndman and Fan's definition 7
  // over the table's SOR column), at 5 significant digits.
  std::vector<double> sor = column(dir_.read("well-ensemble.csv"), "all", "SOR");
  ASSERT_EQ(sor.size(), 40u);
  std::sort(sor.begin(), sor.end());
  auto at = [&](double p) {
    std::ostringstream text;
    text.precision(5);
    text << quantile_of_sorted(sor, p);
    return text.str();
  };
  const std::string expected = "SOR: P50 " + at(0.5) + ", P5-P95 " + at(0.05) + " .. " + at(0.95) +
                               ", P10-P90 " + at(0.1) + " .. " + at(0.9) +
                               " (Monte Carlo, 40 draws of data noise and PARTK; shares of the "
                               "variance: data noise ";
  EXPECT_EQ(first.substr(0, expected.size()), expected) << out;
  EXPECT_NE(first.find("%, PARTK "), std::string::npos) << first;
  // The linearised interval follows, labelled.
  const std::string second = out.substr(out.find(first) + first.size() + 1);
  EXPECT_EQ(second.rfind("  best fit ", 0), 0u) << second;
  EXPECT_LT(second.find("linearised 95 % interval"), second.find('\n'));

  const nlohmann::json json = nlohmann::json::parse(dir_.read("well-fit.json"));
  const nlohmann::json& line = json["sor"][0];
  // The table holds each value as the real the deck takes: 1e-7 apart.
  EXPECT_NEAR(line["p5_p95"][0].get<double>(), quantile_of_sorted(sor, 0.05), 1e-7);
  EXPECT_NEAR(line["p10_p90"][1].get<double>(), quantile_of_sorted(sor, 0.9), 1e-7);
  EXPECT_NEAR(line["p50"].get<double>(), quantile_of_sorted(sor, 0.5), 1e-7);
  EXPECT_NEAR(line["shares"]["data noise"].get<double>() + line["shares"]["PARTK"].get<double>(), 1,
              1e-12);
  EXPECT_TRUE(line["interval"].is_array());  // the linearised one, as before
}

TEST_F(FitCommandUncertainty, WithoutUncertaintyTheFirstLineSaysTheInputsAreHeldExact) {
  ASSERT_EQ(run({}), 0) << err_.str();
  const std::string first = first_result_line(out_.str());
  EXPECT_EQ(first.rfind("SOR: ", 0), 0u) << out_.str();
  EXPECT_NE(first.find(", linearised; it holds the deck's other values exact)"), std::string::npos)
      << first;
}

TEST_F(FitCommandUncertainty, WritesTheEnsembleTheChainAndTheChartAndTellsOfThemInTheJson) {
  ASSERT_EQ(run({"--uncertain", "PARTK=4:0.3", "--bootstrap", "40", "--posterior", "--walkers", "8",
                 "--steps", "200", "--seed", "3"}),
            0)
      << err_.str();
  const std::string out = out_.str();
  for (const char* line :
       {"uncertainty of the fitted values (seed 3):\n", "linearised and profile", "    SOR ",
        "  Monte Carlo, 40 draws of data noise (resampled residuals; SD CA ",
        "PARTK (normal 4:0.3, kept to >= 0)", "    share of the variance of SOR: data noise ",
        "  posterior, 8 walkers x 200 steps (flat within the bounds; PARTK normal 4:0.3",
        "residual SD of CA estimated; residual SD of CB estimated): burn-in ",
        "-ensemble.csv, -posterior.csv, -uncertainty.svg\n"}) {
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
  }
  // The first 8 walkers x 200 steps cannot reach 50 autocorrelation times.
  EXPECT_NE(out.find("  warning: the chain after its burn-in is "), std::string::npos) << out;

  const nlohmann::json json = nlohmann::json::parse(dir_.read("well-fit.json"));
  const nlohmann::json& u = json["uncertainty"];
  ASSERT_TRUE(json["parameters"][0]["profile_interval"].is_array());
  EXPECT_EQ(json["parameters"][0]["profile_interval"], u["profile"][0]["interval"]);
  EXPECT_FALSE(json["parameters"][1].contains("profile_interval"));  // RATEK: no --profile
  EXPECT_EQ(u["seed"], 3);
  EXPECT_EQ(u["uncertain_inputs"][0]["name"], "PARTK");
  EXPECT_EQ(u["uncertain_inputs"][0]["distribution"], "normal");
  const nlohmann::json& mc = u["monte_carlo"];
  EXPECT_EQ(mc["draws"], 40);
  EXPECT_EQ(mc["sources"], nlohmann::json::array({"data noise", "PARTK"}));
  const double shares = mc["variance_share"]["SOR"]["data noise"].get<double>() +
                        mc["variance_share"]["SOR"]["PARTK"].get<double>();
  EXPECT_NEAR(shares, 1, 1e-12);
  // PARTK's 7.5 % moves SOR by some SOR (1 - SOR) 0.075 = 0.014, far more than
  // the noise of 60 points does.
  EXPECT_GT(mc["variance_share"]["SOR"]["PARTK"].get<double>(), 0.8);
  EXPECT_FALSE(u["posterior"]["warnings"].empty());
  EXPECT_EQ(u["warnings"].back(), u["posterior"]["warnings"].back());
  EXPECT_EQ(json["files"]["ensemble_csv"], (dir_.path() / "well").string() + "-ensemble.csv");

  // The table's draws are those the JSON summarises: its P50 of SOR is the
  // median of the converged draws of the loop that varies everything.
  const std::string csv = dir_.read("well-ensemble.csv");
  EXPECT_EQ(csv.substr(0, csv.find('\n')), "loop,draw,PARTK,SOR,RATEK,cost,converged,failure");
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1 + 3 * 40);
  std::vector<double> sor = column(csv, "all", "SOR");
  ASSERT_EQ(sor.size(), 40u - mc["failed"].get<std::size_t>());
  std::sort(sor.begin(), sor.end());
  // The float text of the table rounds the value to a real.
  EXPECT_NEAR(mc["summary"]["SOR"]["p50"].get<double>(), (sor[19] + sor[20]) / 2, 1e-7);
  // The linearised interval (the deck's PARTK taken as exact) lies well
  // inside the P5 .. P95 that carries PARTK's error.
  const nlohmann::json& linear = json["parameters"][0]["interval"];
  EXPECT_LT(mc["summary"]["SOR"]["p5"].get<double>(), linear[0].get<double>());
  EXPECT_GT(mc["summary"]["SOR"]["p95"].get<double>(), linear[1].get<double>());

  const std::string chain = dir_.read("well-posterior.csv");
  EXPECT_EQ(chain.substr(0, chain.find('\n')), "step,walker,kept,SOR,RATEK,PARTK,log_density");
  EXPECT_EQ(std::count(chain.begin(), chain.end(), '\n'), 1 + 8 * 200);
  // Its kept rows are the samples the posterior's percentiles are of.
  const std::size_t kept = u["posterior"]["kept"];
  std::size_t kept_rows = 0;
  std::istringstream in(chain);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    const std::size_t second = line.find(',', line.find(',') + 1);
    kept_rows += line.compare(second + 1, 2, "1,") == 0;
  }
  EXPECT_EQ(kept_rows, kept);

  const std::string svg = dir_.read("well-uncertainty.svg");
  for (const char* text : {"the spread of SOR", "profile of SOR", "SOR against PARTK",
                           "linearised 95 %", "profile 95 %", "P50"}) {
    EXPECT_NE(svg.find(text), std::string::npos) << text;
  }
  // A scatter of two fitted values only where their draws correlate by more
  // than 0.5.
  const std::string ensemble = dir_.read("well-ensemble.csv");
  const std::vector<double> sor_draws = column(ensemble, "all", "SOR");
  const std::vector<double> ratek = column(ensemble, "all", "RATEK");
  ASSERT_EQ(sor_draws.size(), ratek.size());
  const double n = static_cast<double>(sor_draws.size());
  double ms = 0, mr = 0, ss = 0, rr = 0, sr = 0;
  for (std::size_t i = 0; i < sor_draws.size(); ++i) {
    ms += sor_draws[i] / n;
    mr += ratek[i] / n;
  }
  for (std::size_t i = 0; i < sor_draws.size(); ++i) {
    ss += (sor_draws[i] - ms) * (sor_draws[i] - ms);
    rr += (ratek[i] - mr) * (ratek[i] - mr);
    sr += (sor_draws[i] - ms) * (ratek[i] - mr);
  }
  const double r = sr / std::sqrt(ss * rr);
  EXPECT_EQ(svg.find("SOR against RATEK") != std::string::npos, std::abs(r) > 0.5) << r;
  // Not a terminal: no progress line.
  EXPECT_EQ(err_.str(), "");
}

TEST_F(FitCommandUncertainty, BadInputIsRefusedWithAClearMessage) {
  struct Case {
    int line;
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {__LINE__,
       {"--uncertain", "PARTX=4:0.3"},
       "--uncertain: 'PARTX': not a value of the deck (the measured values that can be uncertain "
       "are PARTK, CINJ, H, POR, FFLOW, DRIFT)"},
      {__LINE__,
       {"--uncertain", "PARTK=4:-0.3"},
       "--uncertain: 'PARTK=4:-0.3': the SD must be positive"},
      {__LINE__,
       {"--uncertain", "POR=0.3..0.3"},
       "--uncertain: 'POR=0.3..0.3': the range is empty: LO must be below HI"},
      {__LINE__, {"--bootstrap", "1"}, "--bootstrap: '1' is not a whole number from 2 to 10000000"},
      {__LINE__,
       {"--bootstrap", "lots"},
       "--bootstrap: 'lots' is not a whole number from 2 to 10000000"},
      {__LINE__,
       {"--uncertain", "PARTK=4:0.3", "--draws", "0"},
       "--draws: '0' is not a whole number from 2 to 10000000"},
      {__LINE__,
       {"--bootstrap", "20", "--draws", "30"},
       "--bootstrap 20 and --draws 30 give two counts of the one Monte Carlo loop"},
      {__LINE__,
       {"--draws", "30"},
       "--draws: there is nothing to draw without --bootstrap or --uncertain"},
      {__LINE__,
       {"--bootstrap", "--noise", "gaussian"},
       "--noise: 'gaussian' is not residuals or normal"},
      {__LINE__, {"--noise", "normal"}, "--noise is an option of --bootstrap"},
      {__LINE__,
       {"--posterior", "--walkers", "7"},
       "--walkers: the sampler needs an even number of walkers, at least twice the 2 values it "
       "samples; 7 given"},
      {__LINE__,
       {"--posterior", "--uncertain", "PARTK=4:0.3", "--walkers", "4"},
       "--walkers: the sampler needs an even number of walkers, at least twice the 3 values it "
       "samples; 4 given"},
      {__LINE__,
       {"--posterior", "--steps", "10"},
       "--steps: '10' is not a whole number from 100 to 10000000"},
      {__LINE__,
       {"--posterior", "--residual-sd", "A=-1"},
       "--residual-sd: 'A=-1' is not A=SD, B=SD or C=SD with an SD > 0"},
      {__LINE__,
       {"--steps", "500"},
       "--walkers, --steps and --residual-sd are options of --posterior"},
      {__LINE__,
       {"--scan", "SOR=0.2:0.3:0.05", "--bootstrap"},
       "--profile, --uncertain, --bootstrap and --posterior need a fit (--free with --scan)"},
      {__LINE__,
       {"--seed", "-1"},
       "swctt fit: --seed: '-1' is not a whole number from 0 to 18446744073709551615"},
      {__LINE__,
       {"--seed", "18446744073709551616"},
       "swctt fit: --seed: '18446744073709551616' is not a whole number from 0 to "
       "18446744073709551615"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string message = refusal(c.args);
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    EXPECT_FALSE(dir_.exists("well-fit.json"));
  }
}

TEST_F(FitCommandUncertainty, AProgressLineOnlyOnATerminalAndNeverWithQuiet) {
  ASSERT_EQ(run({"--bootstrap", "12"}, true), 0) << err_.str();
  EXPECT_NE(err_.str().find("\rMonte Carlo: 0 / 12 draws, "), std::string::npos) << err_.str();
  EXPECT_NE(err_.str().find("Monte Carlo: 12 / 12 draws, "), std::string::npos) << err_.str();
  // Cleared at the end: the last thing written is a carriage return.
  EXPECT_EQ(err_.str().back(), '\r');
  const std::string out = out_.str();
  ASSERT_EQ(run({"--bootstrap", "12", "--quiet"}, true), 0);
  EXPECT_EQ(err_.str(), "");
  EXPECT_EQ(out_.str(), out);  // --quiet leaves standard output alone
  ASSERT_EQ(run({"--bootstrap", "12"}, false), 0);
  EXPECT_EQ(err_.str(), "");
}

TEST_F(FitCommandUncertainty, TheFilesDoNotDependOnTheNumberOfThreads) {
  const std::vector<std::string> names{"well-fit.json", "well-ensemble.csv", "well-posterior.csv",
                                       "well-uncertainty.svg"};
  std::vector<std::vector<std::string>> files;
  for (const char* threads : {"1", "3"}) {
    ASSERT_EQ(run({"--uncertain", "PARTK=4:0.3,POR=0.2..0.3", "--bootstrap", "10", "--noise",
                   "normal", "--posterior", "--walkers", "10", "--steps", "100", "--profile",
                   "--threads", threads}),
              0)
        << err_.str();
    files.emplace_back();
    for (const std::string& name : names) files.back().push_back(dir_.read(name));
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_FALSE(files[0][i].empty());
    EXPECT_EQ(files[0][i], files[1][i]);
  }
}

TEST_F(FitCommandUncertainty, AFitThatDoesNotConvergeHasNoUncertainty) {
  EXPECT_EQ(run({"--bootstrap", "10", "--max-iterations", "1"}), 3);
  EXPECT_NE(out_.str().find("no uncertainty of the fitted values: the fit did not converge\n"),
            std::string::npos)
      << out_.str();
  const nlohmann::json json = nlohmann::json::parse(dir_.read("well-fit.json"));
  EXPECT_EQ(json["uncertainty"]["skipped"], "the fit did not converge");
  EXPECT_FALSE(dir_.exists("well-ensemble.csv"));
  EXPECT_FALSE(dir_.exists("well-uncertainty.svg"));
}

}  // namespace
}  // namespace swctt

namespace swctt {
namespace {

// The validation case of docs/guide/uncertainty.md (docs/fit-example-*, made with SOR = 0.25):
// carried into SOR, PARTK's 7.5 % widens its interval severalfold.
nlohmann::json readme_case(const std::vector<std::string>& extra) {
  const test::TempDir dir;
  std::ostringstream out, err;
  std::vector<std::string> args{
      "--deck",      test::source_file("docs/fit-example-base.dat").string(),
      "--data",      test::source_file("docs/fit-example-measured.csv").string(),
      "--out",       (dir.path() / "example").string(),
      "--uncertain", "PARTK=4:0.3"};
  args.insert(args.end(), extra.begin(), extra.end());
  EXPECT_EQ(run_fit_command(args, out, err), 0) << err.str();
  return nlohmann::json::parse(dir.read("example-fit.json"));
}

TEST(UncertaintyExample, TheReadmeCaseCarriesPartksErrorIntoSor) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "200 refits: run in the release tree";
#endif
  const nlohmann::json json = readme_case({"--bootstrap", "200"});
  const nlohmann::json& linear = json["parameters"][0]["interval"];
  const double linear_width = linear[1].get<double>() - linear[0].get<double>();
  const nlohmann::json& mc = json["uncertainty"]["monte_carlo"];
  const nlohmann::json& sor = mc["summary"]["SOR"];
  EXPECT_LT(sor["p5"].get<double>(), 0.25);
  EXPECT_GT(sor["p95"].get<double>(), 0.25);
  // BETA = PARTK SOR / (1 - SOR) held, SOR moves by SOR (1 - SOR) dPARTK /
  // PARTK: 0.1875 x 0.075 = 0.0141 at SOR 0.25. 200 draws know an SD to 5 %.
  const nlohmann::json& partk_alone = mc["alone"][1];
  ASSERT_EQ(partk_alone["source"], "PARTK");
  EXPECT_NEAR(partk_alone["summary"]["SOR"]["sd"].get<double>(), 0.0141, 0.15 * 0.0141);
  // The 90 % interval is the linearised 95 % one widened by that share:
  // 2 x 1.645 x 0.0141 = 0.046 against 0.0056.
  EXPECT_GT(sor["p95"].get<double>() - sor["p5"].get<double>(), 5 * linear_width);
  EXPECT_GT(mc["variance_share"]["SOR"]["PARTK"].get<double>(), 0.9);
}

TEST(UncertaintyExample, FieldDataBootstrapTheCoverTracerAndTheMisfitsOwnValues) {
  // The field case of docs/guide/fitting.md: a cover tracer on a time axis, a background and
  // a dilution among the free values. Its residuals are resampled with A's
  // and B's, and the misfit's own values are fitted again in every draw.
  const test::TempDir dir;
  std::ostringstream out, err;
  ASSERT_EQ(run_fit_command(
                {"--deck", test::source_file("docs/fit-field-base.dat").string(), "--data",
                 test::source_file("docs/fit-field-measured.csv").string(), "--free",
                 "SOR,RATEK,XLMIX,FLOW,BG_B,DILUTION", "--out", (dir.path() / "field").string(),
                 "--bootstrap", "16", "--posterior", "--steps", "100", "--residual-sd", "C=1"},
                out, err),
            0)
      << err.str();
  const nlohmann::json json = nlohmann::json::parse(dir.read("field-fit.json"));
  const nlohmann::json& u = json["uncertainty"];
  EXPECT_EQ(u["monte_carlo"]["noise_level"].size(), 3u);
  EXPECT_GT(u["monte_carlo"]["noise_level"]["CC"].get<double>(), 0);
  EXPECT_EQ(u["monte_carlo"]["failed"], 0);
  const nlohmann::json& bg = u["monte_carlo"]["summary"]["BG_B"];
  EXPECT_GT(bg["sd"].get<double>(), 0);
  EXPECT_EQ(u["posterior"]["residual_sd"]["CC"], 1);
  EXPECT_EQ(u["posterior"]["residual_sd"]["CA"], "estimated");
  // The draws bracket the fitted background.
  const double fitted = json["parameters"][4]["value"].get<double>();
  EXPECT_LT(bg["p5"].get<double>(), fitted);
  EXPECT_GT(bg["p95"].get<double>(), fitted);
}

TEST(UncertaintyExample, TheReadmeCasesPosteriorIsAsWide) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a posterior of 1,000 steps: run in the release tree";
#endif
  const nlohmann::json json = readme_case({"--posterior", "--steps", "1000"});
  const nlohmann::json& linear = json["parameters"][0]["interval"];
  const double linear_width = linear[1].get<double>() - linear[0].get<double>();
  const nlohmann::json& sor = json["uncertainty"]["posterior"]["summary"]["SOR"];
  EXPECT_LT(sor["p5"].get<double>(), 0.25);
  EXPECT_GT(sor["p95"].get<double>(), 0.25);
  EXPECT_GT(sor["p95"].get<double>() - sor["p5"].get<double>(), 4 * linear_width);
}

}  // namespace
}  // namespace swctt
