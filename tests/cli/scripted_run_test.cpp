// Scripted runs of the built program: the report is the console run's, and
// the CSV, JSON, summary and chart agree with what the report says.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/csv_text.h"
#include "cli/report_facts.h"
#include "cli/scripted_decks.h"
#include "cli/xml_check.h"
#include "support/report_text.h"
#include "support/run_program.h"

namespace swctt::test {
namespace {

// Runs the built program on whole decks and holds its outputs against each other. The first test
// goes through a table of decks and compares the report of a console run with those of two
// scripted runs. The remaining tests share one scripted run of three data sets, made once for the
// suite, and compare its CSV, JSON, summary and SVG with the figures read from its report or with
// each other. The report shows six significant digits, so comparisons with it allow for that
// rounding, while the two CSV tables must agree exactly.
struct DeckCase {
  int line;
  const char* what;
  std::string deck;
  int status;
};

// The status is the one expected of the console run and of both scripted runs. The last deck ends
// in a failure with status 1, and the report it leaves up to that point is compared all the same.
std::vector<DeckCase> decks() {
  return {
      {__LINE__, "the example deck", read_file(source_file("examples/two_layers.dat")), 0},
      {__LINE__, "three data sets, one refused, one not continued", kThreeDataSets, 0},
      {__LINE__, "a deck that ends where MORE announced a data set", kMoreThenEnd, 1},
  };
}

TEST(ScriptedReport, IsTheConsoleRunsByteForByte) {
  for (const auto& c : decks()) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line << ": " << c.what);
    TempDir console_dir;
    console_dir.write("deck.dat", c.deck);
    const auto console = run_with_pipes(swctt_binary(), {}, "deck.dat\n", console_dir.path());
    ASSERT_EQ(console.status, c.status);
    const std::string expected = console_dir.read("DUNMOL.OUT");
    // Without this stop, two runs that both left an empty report would count as equal.
    ASSERT_FALSE(expected.empty());

    TempDir dir;
    dir.write("deck.dat", c.deck);
    const auto scripted = run_with_pipes(swctt_binary(), {"--deck", "deck.dat"}, "", dir.path());
    EXPECT_EQ(scripted.status, c.status) << scripted.err;
    EXPECT_TRUE(dir.read("DUNMOL.OUT") == expected) << "the reports differ";

    // The third run gives the options in another order, joins the deck name with an equals sign
    // and sends the report to a named file, none of which may change a byte of it.
    const auto elsewhere = run_with_pipes(
        swctt_binary(), {"--report", "named.out", "--quiet", "--deck=deck.dat"}, "", dir.path());
    EXPECT_EQ(elsewhere.status, c.status) << elsewhere.err;
    EXPECT_TRUE(dir.read("named.out") == expected) << "the reports differ";
  }
}

/// A scripted run of the three data sets with every output asked for.
class ScriptedOutputs : public ::testing::Test {
 protected:
  // GoogleTest calls this once before the first test of the suite, so the program runs a single
  // time for all of them. The report can be parsed only after the run has written it, and the
  // tests must leave the three objects unchanged because they share them.
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    dir_->write("three.dat", kThreeDataSets);
    run_ = new ProgramResult(run_with_pipes(
        swctt_binary(),
        {"--deck", "three.dat", "--csv", "run", "--json", "run.json", "--plot", "run.svg"}, "",
        dir_->path()));
    sets_ = new std::vector<ReportedDataSet>(reported_data_sets(dir_->read("DUNMOL.OUT")));
  }
  static void TearDownTestSuite() {
    delete sets_;
    delete run_;
    delete dir_;
  }
  // A fatal failure here keeps the test body from running, so the tests can index the three
  // reported data sets without checking the count themselves.
  void SetUp() override {
    ASSERT_EQ(run_->status, 0) << run_->err;
    ASSERT_EQ(sets_->size(), 3u);
  }

  /// The rows of a CSV file without its header, by data set.
  static std::map<int, std::vector<std::vector<std::string>>> rows_by_data_set(
      const std::string& name, std::vector<std::string>& header) {
    const auto rows = csv_rows(dir_->read(name));
    std::map<int, std::vector<std::vector<std::string>>> by_set;
    if (rows.empty()) return by_set;
    header = rows[0];
    for (std::size_t i = 1; i < rows.size(); ++i) {
      // A data set without rows gets no key. Callers index the returned map with [], which yields
      // an empty list for it, as for the refused data set 2.
      by_set[std::stoi(rows[i][0])].push_back(rows[i]);
    }
    return by_set;
  }

  static TempDir* dir_;
  static ProgramResult* run_;
  static std::vector<ReportedDataSet>* sets_;
};

TempDir* ScriptedOutputs::dir_ = nullptr;
ProgramResult* ScriptedOutputs::run_ = nullptr;
std::vector<ReportedDataSet>* ScriptedOutputs::sets_ = nullptr;

TEST_F(ScriptedOutputs, ResponseCsvHoldsEveryStepAndSumsToTheReportsTotals) {
  std::vector<std::string> header;
  auto by_set = rows_by_data_set("run-response.csv", header);
  EXPECT_EQ(header,
            (std::vector<std::string>{"data_set", "step", "QCUM_bbl", "QSTEP_bbl", "CAQ_conc_ft3",
                                      "CBQ_conc_ft3", "CAAVE_conc", "CBAVE_conc"}));
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(::testing::Message() << "data set " << n);
    const ReportedDataSet& reported = (*sets_)[n - 1];
    const auto& rows = by_set[n];
    // For the refused data set the expected count is 0, so this also checks that it has no rows;
    // the sums below apply only to the other two.
    ASSERT_EQ(static_cast<int>(rows.size()), kThreeDataSetsSteps[n - 1]);
    if (reported.refused) continue;
    // The running sums in step order, each addition rounded to a float, as
    // the cumulative results add them.
    float SUMA = 0, SUMB = 0;
    std::size_t printed = 0;  // R20 lines matched so far
    for (std::size_t k = 0; k < rows.size(); ++k) {
      const auto& row = rows[k];
      ASSERT_EQ(row.size(), 8u);
      EXPECT_EQ(std::stoi(row[1]), static_cast<int>(k + 1));
      float values[6] = {};
      // The six fields after data_set and step are, in order, QCUM, QSTEP, CAQ, CBQ, CAAVE and
      // CBAVE, so values[2] and values[3] are the amounts summed below.
      for (int f = 0; f < 6; ++f) {
        bool exact = false;
        values[f] = csv_float(row[2 + f], exact);
        EXPECT_TRUE(exact) << "not a float's shortest form: " << row[2 + f];
      }
      SUMA = SUMA + values[2];
      SUMB = SUMB + values[3];
      // NPRINT is 10 in data set 1 and 1 in data set 3: R20 every NPRINT steps.
      const std::size_t nprint = n == 1 ? 10 : 1;
      // k counts from 0, so k + 1 is the step number: data set 1 is matched at steps 10, 20 and so
      // on up to 300, which makes 30 lines, and data set 3 at its only step.
      if ((k + 1) % nprint == 0) {
        ASSERT_LT(printed, reported.cumulative_lines.size());
        const std::string& r20 = reported.cumulative_lines[printed++];
        // QCUM 5-16 (its column 17 holds the next field's first character),
        // CAAVE 17-29, CBAVE 30-42, SUMA 45-57, SUMB 75-87.
        EXPECT_TRUE(agrees_to_six_digits(values[0], field_value(r20, 5, 16))) << r20;
        EXPECT_TRUE(agrees_to_six_digits(values[4], field_value(r20, 17, 29))) << r20;
        EXPECT_TRUE(agrees_to_six_digits(values[5], field_value(r20, 30, 42))) << r20;
        EXPECT_TRUE(agrees_to_six_digits(SUMA, field_value(r20, 45, 57))) << r20;
        EXPECT_TRUE(agrees_to_six_digits(SUMB, field_value(r20, 75, 87))) << r20;
      }
    }
    EXPECT_EQ(printed, reported.cumulative_lines.size());
    ASSERT_TRUE(reported.SUMA && reported.SUMB && reported.QCUM_NMAX);
    EXPECT_TRUE(agrees_to_six_digits(SUMA, *reported.SUMA)) << SUMA << " vs " << *reported.SUMA;
    EXPECT_TRUE(agrees_to_six_digits(SUMB, *reported.SUMB)) << SUMB << " vs " << *reported.SUMB;
    bool exact = false;
    EXPECT_TRUE(agrees_to_six_digits(csv_float(rows.back()[2], exact), *reported.QCUM_NMAX));
  }
}

TEST_F(ScriptedOutputs, LayersCsvAddsUpToTheWellsResponse) {
  std::vector<std::string> header;
  auto layers = rows_by_data_set("run-layers.csv", header);
  EXPECT_EQ(header,
            (std::vector<std::string>{"data_set", "layer", "LAYER", "step", "TIME_days", "BBLS_bbl",
                                      "MBTOT_conc_ft3", "CA2Q_conc_ft3", "CB2Q_conc_ft3"}));
  auto response = rows_by_data_set("run-response.csv", header);
  EXPECT_TRUE(layers[2].empty());  // the refused data set ran no layer
  for (int n : {1, 3}) {
    SCOPED_TRACE(::testing::Message() << "data set " << n);
    // Each recorded step adds its layer's amounts into the step's CAQ and
    // CBQ, layer after layer, each addition rounded to a float.
    std::map<int, float> CAQ, CBQ;
    std::map<int, int> last_step;  // per layer
    for (const auto& row : layers[n]) {
      ASSERT_EQ(row.size(), 9u);
      const int layer = std::stoi(row[1]);
      const int step = std::stoi(row[3]);
      // A new map entry starts at 0, so the first step of each layer must be 1 and each later one
      // must follow directly.
      EXPECT_EQ(step, last_step[layer] + 1) << "layer " << layer;  // no gap
      last_step[layer] = step;
      bool exact = false;
      // Float addition depends on the order of the terms, so the rows are added as they stand in
      // the file; taking them in another order could change the last bit.
      CAQ[step] = CAQ[step] + csv_float(row[7], exact);
      EXPECT_TRUE(exact) << row[7];
      CBQ[step] = CBQ[step] + csv_float(row[8], exact);
      EXPECT_TRUE(exact) << row[8];
    }
    EXPECT_EQ(last_step.size(), n == 1 ? 2u : 1u);
    for (const auto& row : response[n]) {
      bool exact = false;
      const int step = std::stoi(row[1]);
      // Equality is exact because the sums above repeat the same float additions. A step that no
      // layer recorded would be looked up as 0, so its amounts would have to be 0 as well.
      EXPECT_EQ(csv_float(row[4], exact), CAQ[step]) << "step " << step;
      EXPECT_EQ(csv_float(row[5], exact), CBQ[step]) << "step " << step;
    }
  }
}

TEST_F(ScriptedOutputs, JsonHoldsTheResultsTheReportShows) {
  const nlohmann::json j = nlohmann::json::parse(dir_->read("run.json"));
  EXPECT_EQ(j["deck"], "three.dat");
  ASSERT_EQ(j["data_sets"].size(), 3u);
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(::testing::Message() << "data set " << n);
    const auto& d = j["data_sets"][n - 1];
    const ReportedDataSet& reported = (*sets_)[n - 1];
    EXPECT_EQ(d["data_set"], n);
    EXPECT_EQ(d["refused"], reported.refused);
    EXPECT_EQ(d["inputs"]["PARTK"], 4.0);
    if (reported.refused) {
      for (const char* key :
           {"NMAX", "moments", "calculated_beta", "continued_beta", "QBARA", "QBARB"}) {
        EXPECT_TRUE(d[key].is_null()) << key;
      }
      continue;
    }
    EXPECT_EQ(d["NMAX"], kThreeDataSetsSteps[n - 1]);
    const double beta = d["calculated_beta"].get<double>();
    EXPECT_TRUE(agrees_to_six_digits(beta, *reported.BETA));
    EXPECT_TRUE(agrees_to_six_digits(d["moments"]["SUMA"].get<double>(), *reported.SUMA));
    EXPECT_TRUE(agrees_to_six_digits(d["moments"]["SUMB"].get<double>(), *reported.SUMB));
    // SOR = BETA / (PARTK + BETA) in double from the float BETA, which the
    // JSON number's digits read back to exactly.
    const auto sor = [](double b) {
      // The JSON digits read as a double lie beside the float's value, as 0.1 does beside
      // 0.10000000149. Going through float restores the value the SOR is computed from. The 4 in
      // the next line is the PARTK of all three data sets.
      const double real = static_cast<float>(b);
      return real / (4 + real);
    };
    EXPECT_DOUBLE_EQ(d["implied_sor"]["calculated"].get<double>(), sor(beta));
    if (reported.continued_BETA) {
      const double continued = d["continued_beta"].get<double>();
      EXPECT_TRUE(agrees_to_six_digits(continued, *reported.continued_BETA));
      EXPECT_DOUBLE_EQ(d["implied_sor"]["continued"].get<double>(), sor(continued));
      EXPECT_TRUE(d["QBARA"].is_number() && d["QBARB"].is_number());
    } else {
      EXPECT_TRUE(d["continued_beta"].is_null());
      EXPECT_TRUE(d["QBARA"].is_null() && d["QBARB"].is_null());
      EXPECT_TRUE(d["implied_sor"]["continued"].is_null());
    }
    for (const auto& layer : d["layers"]) {
      for (const char* key : {"inputs", "DTAU", "BETA", "ALPHA", "RINV", "NFRONT", "production_end",
                              "production_steps"}) {
        EXPECT_TRUE(layer.contains(key)) << key;
      }
      // Both data sets produce for the whole production time.
      EXPECT_EQ(layer["production_end"], "time");
      EXPECT_EQ(layer["production_steps"], kThreeDataSetsSteps[n - 1]);
    }
  }
  EXPECT_EQ(j["data_sets"][0]["layers"].size(), 2u);
  // These pin the branches taken above: data set 1 must be continued, and data set 3, whose single
  // step gives no second point to fit a tail through, must not.
  EXPECT_TRUE((*sets_)[0].continued_BETA.has_value());
  EXPECT_FALSE((*sets_)[2].continued_BETA.has_value());
}

TEST_F(ScriptedOutputs, TheSummaryGivesEachDataSetsBetaAndSor) {
  std::vector<std::string> summary;
  std::istringstream in(run_->out);
  for (std::string line; std::getline(in, line);) summary.push_back(line);
  ASSERT_EQ(summary.size(), 3u) << run_->out;
  // "data set 1: calculated BETA = X (SOR = Y), continued BETA = Z (SOR = W)"
  const std::string& first = summary[0];
  ASSERT_TRUE(first.starts_with("data set 1: calculated BETA = ")) << first;
  const double beta =
      std::strtod(first.c_str() + std::strlen("data set 1: calculated BETA = "), nullptr);
  EXPECT_TRUE(agrees_to_six_digits(beta, *(*sets_)[0].BETA));
  // The first match belongs to the calculated BETA, as the continued one comes later in the line.
  // The 7 added below is the length of "(SOR = ", and the 17 further down that of "continued BETA
  // = ".
  const std::size_t sor_at = first.find("(SOR = ");
  ASSERT_NE(sor_at, std::string::npos);
  EXPECT_FLOAT_EQ(static_cast<float>(std::strtod(first.c_str() + sor_at + 7, nullptr)),
                  static_cast<float>(beta / (4 + beta)));
  const std::size_t continued_at = first.find("continued BETA = ");
  ASSERT_NE(continued_at, std::string::npos);
  EXPECT_TRUE(agrees_to_six_digits(std::strtod(first.c_str() + continued_at + 17, nullptr),
                                   *(*sets_)[0].continued_BETA));
  EXPECT_TRUE(summary[1].starts_with("data set 2: refused")) << summary[1];
  EXPECT_TRUE(summary[2].starts_with("data set 3: calculated BETA = ")) << summary[2];
  EXPECT_NE(summary[2].find("continued BETA: none"), std::string::npos) << summary[2];
  // Standard error holds the check's warnings alone, a line each.
  const std::string& err = run_->err;
  // Each pass checks the start of one line and moves on to the next; 16 is the length of the
  // expected prefix. An empty standard error passes too.
  for (std::size_t at = 0; at < err.size();) {
    EXPECT_EQ(err.compare(at, 16, "swctt: warning: "), 0) << err.substr(at);
    const std::size_t end = err.find('\n', at);
    if (end == std::string::npos) break;
    at = end + 1;
  }
}

TEST_F(ScriptedOutputs, ThePlotIsWellFormedAndShowsEveryDataSet) {
  const auto svg_file = dir_->path() / "run.svg";
  EXPECT_EQ(xml_problems(svg_file), "");
  EXPECT_EQ(render_problems(svg_file), "");
  const std::string svg = dir_->read("run.svg");
  for (const char* title :
       {"Data set 1 of three.dat", "Data set 2 of three.dat", "Data set 3 of three.dat"}) {
    EXPECT_NE(svg.find(title), std::string::npos) << title;
  }
  // Data set 1 is continued: both tails dashed, in the plot, the legend and
  // the inset; data set 3 is not.
  EXPECT_GE(swctt::test::occurrences(svg, "stroke-dasharray=\"7,4\""), 4);
  // The two texts after this one come from different data sets: 3 has no continuation and 2 was
  // refused.
  EXPECT_NE(svg.find("QBAR A = "), std::string::npos);
  EXPECT_NE(svg.find("continued BETA: none"), std::string::npos);
  EXPECT_NE(svg.find("refused: NOT ENOUGH STORAGE FOR OUTPUT"), std::string::npos);
}

}  // namespace
}  // namespace swctt::test
