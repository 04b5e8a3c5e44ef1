// The scripted mode with --schedule: the field model's outputs, and what it
// refuses.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "cli/xml_check.h"
#include "support/run_program.h"

namespace swctt::test {
namespace {

constexpr const char* kSchedule = R"(dispersivity: 0.25
cover_concentration: 40
periods:
  - {days: 0.2, rate: 500}
  - {days: 0.5, rate: 500, tracers: [A, C]}
  - {days: 0.5, rate: 500}
  - {days: 5,   rate: 0}
  - {days: 1,   rate: -600}
  - {days: 0.25, rate: 0}
  - {days: 3,   rate: -400}
)";

TEST(FieldRun, WritesTheFieldModelsTablesAndSaysWhatTheDeckNoLongerGives) {
  TempDir dir;
  dir.write("deck.dat", read_file(source_file("examples/two_layers.dat")));
  dir.write("test.yaml", kSchedule);
  const auto run = run_with_pipes(
      swctt_binary(),
      {"--deck", "deck.dat", "--schedule", "test.yaml", "--csv", "out", "--json", "out.json"}, "",
      dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("the deck's QITOT, QPTOT, TINJ, TFLOW, TSOAK and TPROD are not used"),
            std::string::npos);
  EXPECT_FALSE(dir.exists("DUNMOL.OUT"));

  std::istringstream csv(dir.read("out-response.csv"));
  std::string header, row;
  std::getline(csv, header);
  EXPECT_EQ(header,
            "data_set,step,TIME_days,QCUM_bbl,QSTEP_bbl,CAQ_conc_ft3,CBQ_conc_ft3,CCQ_conc_ft3,"
            "CAAVE_conc,CBAVE_conc,CCAVE_conc");
  int rows = 0;
  while (std::getline(csv, row)) ++rows;
  EXPECT_EQ(rows, 400);  // 1 day and 3 days of production in steps of DT = 0.01

  const nlohmann::json json = nlohmann::json::parse(dir.read("out.json"));
  EXPECT_EQ(json["model"], "field");
  const nlohmann::json& set = json["data_sets"][0];
  ASSERT_EQ(set["response"].size(), 400u);
  EXPECT_DOUBLE_EQ(set["response"][100]["TIME_days"].get<double>(), 1.26);  // after the stop
  const double beta = set["calculated_beta"].get<double>();
  const double sor = set["implied_sor"]["calculated"].get<double>();
  EXPECT_NEAR(sor, beta / (4 + beta), 1e-15);  // PARTK = 4
  // The cover tracer went in at 40, not at CINJ = 100: what comes back of
  // it is 40 / 100 of the injected ester's amount, A and B together.
  double C = 0, AB = 0;
  for (const auto& layer : set["layers"]) {
    C += layer["balance"]["injected_C"].get<double>();
    AB += layer["balance"]["injected_A"].get<double>();
  }
  EXPECT_NEAR(C / AB, 0.4, 1e-12);
}

TEST(FieldRun, RefusesWhatDoesNotApplyAndNamesABadEntry) {
  TempDir dir;
  dir.write("deck.dat", read_file(source_file("examples/two_layers.dat")));
  dir.write("test.yaml", kSchedule);
  dir.write("bad.yaml", "periods:\n  - {days: 1, rate: -5, tracers: [C]}\n");
  const auto report = run_with_pipes(
      swctt_binary(), {"--deck", "deck.dat", "--schedule", "test.yaml", "--report", "r.out"}, "",
      dir.path());
  EXPECT_EQ(report.status, 2);
  const auto bad = run_with_pipes(swctt_binary(), {"--deck", "deck.dat", "--schedule", "bad.yaml"},
                                  "", dir.path());
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("schedule 'bad.yaml' line 2 column 34: period 1 carries tracers but does "
                         "not inject"),
            std::string::npos)
      << bad.err;
  // Three layers' dispersivities for a deck of two.
  dir.write("three.yaml", std::string("dispersivity: [0.1, 0.2, 0.3]\n") +
                              std::string(kSchedule).substr(std::string(kSchedule).find("cover")));
  const auto three = run_with_pipes(
      swctt_binary(), {"--deck", "deck.dat", "--schedule", "three.yaml"}, "", dir.path());
  EXPECT_EQ(three.status, 1);
  EXPECT_NE(three.err.find("dispersivity lists 3 values for a deck of 2 layers"), std::string::npos)
      << three.err;
}

// The example test drifts 0.5 ft/day over its 5-day shut-in: the run says it
// modelled the layer around the well, counts what left the grid (the grid
// reaches past the drifted bank, so nothing), and charts the test beside the
// same test without its drift.
TEST(FieldRun, WithADriftRunsAroundTheWellAndChartsTheTestWithoutIt) {
  TempDir dir;
  dir.write("deck.dat", read_file(source_file("examples/drift_test.dat")));
  dir.write("drift.yaml", read_file(source_file("examples/drift_test.yaml")));
  dir.write("still.yaml", kSchedule);
  const auto run = run_with_pipes(
      swctt_binary(),
      {"--deck", "deck.dat", "--schedule", "drift.yaml", "--json", "d.json", "--plot", "d.svg"}, "",
      dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("around the well: 220 cells x 36 sectors per layer"), std::string::npos)
      << run.out;
  EXPECT_EQ(run.err, "");  // nothing lost worth a note
  const nlohmann::json json = nlohmann::json::parse(dir.read("d.json"));
  const nlohmann::json& set = json["data_sets"][0];
  EXPECT_EQ(set["around_the_well"]["sectors"], 36);
  EXPECT_EQ(set["around_the_well"]["subdivision"], 4);
  const nlohmann::json& lost = set["layers"][0]["lost_beyond_grid"];
  EXPECT_GE(lost["C_share"].get<double>(), 0);
  EXPECT_LT(lost["C_share"].get<double>(), 1e-6);
  EXPECT_LT(lost["A_and_B_share"].get<double>(), 1e-6);

  EXPECT_EQ(test::xml_problems(dir.path() / "d.svg"), "");
  EXPECT_EQ(test::render_problems(dir.path() / "d.svg"), "");
  const std::string svg = dir.read("d.svg");
  for (const char* label :
       {"C, cover tracer, drifted", "B, alcohol, drifted", "C, cover tracer, without drift",
        "B, alcohol, without drift", "around the well: 220 cells x 36 sectors per layer"}) {
    EXPECT_NE(svg.find(label), std::string::npos) << label;
  }

  // Six times the drift carries the bank 15 ft of the 25.9 ft that 750 bbl
  // reach in the layer (10 ft, porosity 0.25, SOR 0.2).
  std::string far = read_file(source_file("examples/drift_test.yaml"));
  far.replace(far.find("drift: 0.5"), 10, "drift: 3");
  dir.write("far.yaml", far);
  const auto carried = run_with_pipes(
      swctt_binary(), {"--deck", "deck.dat", "--schedule", "far.yaml"}, "", dir.path());
  ASSERT_EQ(carried.status, 0) << carried.err;
  EXPECT_NE(carried.err.find("swctt: warning: data set 1: the drift carries the bank of layer 1 15 "
                             "ft, 57.9 % of its radius of 25.9 ft (more than a third)"),
            std::string::npos)
      << carried.err;

  // Without a drift: along one radius, and nothing to chart beside the test.
  const auto still = run_with_pipes(
      swctt_binary(),
      {"--deck", "deck.dat", "--schedule", "still.yaml", "--json", "s.json", "--plot", "s.svg"}, "",
      dir.path());
  ASSERT_EQ(still.status, 0) << still.err;
  EXPECT_EQ(still.out.find("around the well"), std::string::npos);
  EXPECT_TRUE(
      nlohmann::json::parse(dir.read("s.json"))["data_sets"][0]["around_the_well"].is_null());
  const std::string still_svg = dir.read("s.svg");
  EXPECT_NE(still_svg.find("C, cover tracer"), std::string::npos);
  EXPECT_EQ(still_svg.find("without drift"), std::string::npos);
}

}  // namespace
}  // namespace swctt::test
