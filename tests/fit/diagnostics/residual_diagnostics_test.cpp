// The model-error diagnostics on data the deck's model describes (white
// noise about its own run) and on data it cannot (samples logged against
// time while the production rate doubled part way, which the deck's single
// rate places at the wrong volumes), over fixed seeds.
#include "fit/diagnostics/residual_diagnostics.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "fit/model/forward_model.h"
#include "fit/model/problem.h"
#include "fit/solving/staged_fit.h"
#include "support/synthetic_data.h"

namespace swctt {
namespace {

constexpr int kSteps = 300;

DeckValues start_deck() {
  DeckValues deck = validation_deck(kSteps);
  deck.layers[0].SOR = 0.1F;
  deck.layers[0].RATEK = 0.05F;
  return deck;
}

// Where the deck's single rate of 500 bbl/day puts a sample logged at the
// time volume V was produced, when the rate was raised to 1000 bbl/day after
// 0.6 days (300 bbl, before the peak). The concentrations are the deck's at
// V: the reaction over the shorter production time is left out, so these
// data are not exactly a test run so, but no rate of the deck describes them.
double misplaced_volume(double volume) {
  const double change = 300;
  const double days = volume <= change ? volume / 500 : change / 500 + (volume - change) / 1000;
  return days * 500;
}

struct Fitted {
  bool converged = false;
  ResidualDiagnostics diagnostics;
};

Fitted fit_and_diagnose(const MeasuredData& data) {
  ForwardModel model;
  const ParameterSet parameters({"SOR", "RATEK"}, start_deck());
  const Misfit misfit(data, weights_for(WeightSpec{}, data));
  const FitResult fit = fit_in_stages(parameters, misfit, model, FitSettings{}, FitReporter{});
  FitProblem problem(parameters, misfit, model);
  std::vector<double> residuals(misfit.size());
  EXPECT_TRUE(problem.residuals(fit.x.data(), residuals.data()));
  return {fit.converged, diagnose_residuals(misfit, residuals, data)};
}

MeasuredData sampled(std::uint64_t seed) {
  ForwardModel model;
  SamplingPlan plan;
  plan.seed = seed;
  return sample_response(model.run(validation_deck(kSteps)), plan);
}

TEST(ModelErrorDiagnostics, WhiteNoiseRarelyWarns) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "200 fits: run in the release tree";
#endif
  // 200 seeds of 2 % white noise: every test of a tracer is at the 0.001
  // level, so six tests (runs, lag-1 and trend of A and B) raise a false
  // alarm in under one fit in a hundred; allow 5 of 200, which a rate of 1 %
  // exceeds with probability 0.05.
  int alarms = 0, fits = 0;
  for (std::uint64_t seed = 1; seed <= 200; ++seed) {
    const Fitted f = fit_and_diagnose(sampled(seed));
    if (!f.converged) continue;
    ++fits;
    if (!f.diagnostics.warnings.empty()) ++alarms;
    ASSERT_EQ(f.diagnostics.tracers.size(), 2u);
    for (const TracerResidualTests& t : f.diagnostics.tracers) {
      // Independent residuals: Durbin-Watson near 2.
      EXPECT_GT(t.durbin_watson, 1.2) << "seed " << seed;
    }
  }
  EXPECT_EQ(fits, 200);
  EXPECT_LE(alarms, 5);
  RecordProperty("false_alarms_of_200", alarms);
}

TEST(ModelErrorDiagnostics, ARateChangeTheDeckDoesNotKnowWarns) {
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    MeasuredData data = sampled(seed);
    for (MeasuredPoint& p : data.points) p.volume = misplaced_volume(p.volume);
    const Fitted f = fit_and_diagnose(data);
    ASSERT_FALSE(f.diagnostics.warnings.empty());
    bool stretches = false;
    for (const TracerResidualTests& t : f.diagnostics.tracers) stretches |= t.stretches;
    EXPECT_TRUE(stretches);
    EXPECT_NE(f.diagnostics.warnings[0].find("the model does not describe these data"),
              std::string::npos)
        << f.diagnostics.warnings[0];
  }
}

TEST(ModelErrorDiagnostics, NamesTheTracerByItsColumnAndSkipsShortSeries) {
  std::istringstream csv("Volume (bbl),EtOAc (ppm),EtOH (ppm)\n" + [] {
    std::string rows;
    for (int i = 1; i <= 20; ++i) {
      rows += std::to_string(i * 100) + "," + std::to_string(i <= 10 ? 2 : 1) + ",1\n";
    }
    return rows;
  }());
  DataReadOptions reading;
  reading.columns = parse_column_roles("EtOAc (ppm)=A,EtOH (ppm)=B");
  MeasuredData data = read_measured_data(csv, "lab.csv", reading);
  EXPECT_EQ(data.label(Tracer::kA), "EtOAc (ppm)");
  EXPECT_EQ(data.unit(Tracer::kB), "ppm");
  EXPECT_EQ(data.label(Tracer::kC), "CC");
  // Residuals +1 for ten rows then -1 (A), and B's alternating.
  const Misfit misfit(data, Weights{1, 1, 0});
  std::vector<double> residuals;
  for (int i = 0; i < 20; ++i) residuals.push_back(i < 10 ? 1 : -1);
  for (int i = 0; i < 20; ++i) residuals.push_back(i % 2 == 0 ? 0.5 : -0.5);
  const ResidualDiagnostics d = diagnose_residuals(misfit, residuals, data);
  ASSERT_EQ(d.tracers.size(), 2u);
  EXPECT_EQ(d.tracers[0].runs.runs, 2u);
  EXPECT_TRUE(d.tracers[0].stretches);
  EXPECT_FALSE(d.tracers[1].stretches);
  EXPECT_FALSE(d.tracers[1].trending);
  ASSERT_EQ(d.warnings.size(), 1u);
  EXPECT_EQ(
      d.warnings[0].rfind("the residuals of EtOAc (ppm) run in long stretches of one sign", 0), 0u)
      << d.warnings[0];
  // Nine values are too few to test.
  std::vector<double> nine(residuals.begin(), residuals.begin() + 9);
  data.points.resize(9);
  EXPECT_TRUE(diagnose_residuals(Misfit(data, Weights{1, 0, 0}), nine, data).tracers.empty());
}

}  // namespace
}  // namespace swctt

namespace swctt {
namespace {

TEST(BoundWarnings, AValueEndedOnItsBoundIsNamedWithTheBound) {
  FitResult fit;
  FittedValue sor;
  sor.parameter.name = "SOR";
  sor.parameter.lower = 0;
  sor.parameter.upper = 0.99;
  sor.value = 0.99;
  sor.at_bound = true;
  FittedValue ratek;
  ratek.parameter.name = "RATEK";
  ratek.parameter.lower = 0;
  ratek.parameter.upper = 10;
  ratek.value = 0.1;
  FittedValue bg = ratek;
  bg.parameter.name = "BG_B";
  bg.value = 0;
  bg.at_bound = true;
  fit.values = {sor, ratek, bg};
  const std::vector<std::string> warnings = bound_warnings(fit);
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0].rfind("SOR ended on its upper bound 0.99: ", 0), 0u) << warnings[0];
  EXPECT_EQ(warnings[1].rfind("BG_B ended on its lower bound 0: ", 0), 0u) << warnings[1];
}

}  // namespace
}  // namespace swctt
