// The program exists to recover the oil's partitioning from the returning
// tracers; this checks that it does, as the cells are refined.
//
// Plug flow, hydrolysis only during the shut-in: water injected at time t0
// sits, at the end of injection (time T), behind a water volume Q (T - t0)
// from the well; A, slowed by 1 + BETA, sits behind Q (T - t0) / (1 + BETA).
// Producing at the same rate Q brings A back after (1 + BETA) times its
// water volume and the B made from it after that water volume alone, so
// QBARA / QBARB = 1 + BETA exactly. The mixing cells add dispersion, which
// vanishes as XLMIX shrinks; hydrolysis during injection and production
// (small here: RATEK = 0.01 / day against 70 days of soak) biases the ratio.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "driver/driver.h"
#include "input/deck_reader.h"
#include "report/report.h"
#include "results/run_results.h"

namespace swctt {
namespace {

// 100 bbl/day for one day, the first half of it slug; PARTK = 4 and
// SOR = 0.2 give BETA = 4 x 0.2 / 0.8 = 1. Production runs 1000 steps of
// 0.002 days (200 bbl, well past the return of both tracers).
std::string deck(const std::string& xlmix) {
  return "0.25 100 100 0.002\n"
         "0.5 1.0 70 2.0\n"
         "4.0 1.0\n"
         "0 0\n"
         "1 10 0.25 " +
         xlmix +
         " 0.2 0.01\n"
         "1 1 1\n";
}

DataSetResult run(const std::string& deck_text) {
  std::istringstream in(deck_text);
  DeckReader reader(in, "physics.dat");
  NullReportOutput output;
  Report report(output);
  ResultsCollector results;
  auto s = std::make_unique<RunState>();
  run_deck(*s, reader, report, results);
  return results.data_sets().at(0);
}

TEST(Physics, CalculatedBetaApproachesTheInputBetaAsCellsShrink) {
  constexpr double kInputBeta = 1.0;
  // The centre of the slug was injected at t0 = 0.25 day: its water sits
  // behind 100 x 0.75 / 2 = 37.5 bbl, so plug flow gives QBARA = 2 x 37.5.
  constexpr double kPlugFlowQbarA = 75.0;
  double previous_beta_error = INFINITY;
  double previous_qbar_error = INFINITY;
  DataSetResult finest;
  for (const char* xlmix : {"1", "0.5", "0.25", "0.1"}) {
    SCOPED_TRACE(std::string("XLMIX = ") + xlmix);
    const DataSetResult result = run(deck(xlmix));
    ASSERT_TRUE(result.complete);
    ASSERT_TRUE(result.QBARA.has_value());
    const double beta_error = std::fabs(result.calculated_beta - kInputBeta);
    const double qbar_error = std::fabs(*result.QBARA - kPlugFlowQbarA);
    EXPECT_LT(beta_error, previous_beta_error);
    EXPECT_LT(qbar_error, previous_qbar_error);
    previous_beta_error = beta_error;
    previous_qbar_error = qbar_error;
    finest = result;
  }
  // The bounds: within 5 % of the exact plug-flow values at the finest cell.
  EXPECT_NEAR(finest.calculated_beta, kInputBeta, 0.05 * kInputBeta);
  EXPECT_NEAR(*finest.QBARA, kPlugFlowQbarA, 0.05 * kPlugFlowQbarA);
  // B is not retarded: its mean volume is the slug centre's water volume.
  EXPECT_NEAR(*finest.QBARB, kPlugFlowQbarA / (1 + kInputBeta), 0.05 * kPlugFlowQbarA / 2);
}

}  // namespace
}  // namespace swctt
