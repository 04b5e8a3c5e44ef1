// The checks of a chain: acceptance too low (walkers split across two far
// modes) or too high (a flat target), a chain shorter than 50
// autocorrelation times, and a good chain that passes.
#include "stats/chain_diagnostics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "state/error.h"

namespace swctt {
namespace {

double gaussian(double x, double mean, double sd) {
  const double z = (x - mean) / sd;
  return -z * z / 2;
}

EnsembleChain sample(const LogDensity& target, const std::vector<std::vector<double>>& start,
                     std::size_t steps) {
  EnsembleSettings settings;
  settings.steps = steps;
  settings.seed = 21;
  return run_ensemble(target, start, settings);
}

TEST(ChainDiagnostics, WarnsOfAcceptanceOutsideItsRange) {
  // Two narrow modes 20 apart, one half of the walkers in each: every
  // proposal is stretched from the other mode and lands between them.
  const LogDensity modes = [](std::size_t, const std::vector<double>& x) {
    return std::log(std::exp(gaussian(x[0], -10, 0.1)) + std::exp(gaussian(x[0], 10, 0.1)));
  };
  std::vector<std::vector<double>> split;
  for (int w = 0; w < 8; ++w) split.push_back({-10 + 0.01 * w});
  for (int w = 0; w < 8; ++w) split.push_back({10 + 0.01 * w});
  const ChainDiagnostics low = diagnose_chain(sample(modes, split, 400), {"SOR"});
  EXPECT_LT(low.acceptance_mean, 0.1);
  ASSERT_FALSE(low.warnings.empty());
  EXPECT_EQ(low.warnings.front().kind, ChainWarning::Kind::kLowAcceptance);
  EXPECT_NE(
      low.warnings.front().message.find("outside 0.1 .. 0.9: the posterior is not well explored"),
      std::string::npos)
      << low.warnings.front().message;

  // A flat density in one value accepts every move. (In a box, the walkers,
  // spreading out, soon meet its walls and are refused there: in a box of
  // +-1e6 they accept some 0.85 of their moves within 400 steps.)
  const LogDensity flat = [](std::size_t, const std::vector<double>&) { return 0.0; };
  std::vector<std::vector<double>> start;
  for (int w = 0; w < 8; ++w) start.push_back({static_cast<double>(w)});
  const ChainDiagnostics high = diagnose_chain(sample(flat, start, 400), {"SOR"});
  EXPECT_GT(high.acceptance_mean, 0.9);
  ASSERT_FALSE(high.warnings.empty());
  EXPECT_EQ(high.warnings.front().kind, ChainWarning::Kind::kHighAcceptance);
}

TEST(ChainDiagnostics, WarnsOfAChainShorterThanFiftyAutocorrelationTimes) {
  // Three values: in two the stretch move accepts more than 0.7 of its moves.
  const LogDensity target = [](std::size_t, const std::vector<double>& x) {
    return gaussian(x[0], 0, 1) + gaussian(x[1], 0, 1) + gaussian(x[2], 0, 3);
  };
  std::vector<std::vector<double>> start;
  for (int w = 0; w < 16; ++w) start.push_back({0.1 * w, 0.05 * (15 - w), 0.01 * (w % 5)});
  const std::vector<std::string> names{"SOR", "RATEK", "PARTK"};
  const ChainDiagnostics shorter = diagnose_chain(sample(target, start, 150), names);
  bool warned = false;
  for (const ChainWarning& w : shorter.warnings) {
    if (w.kind != ChainWarning::Kind::kShortChain) continue;
    warned = true;
    EXPECT_NE(w.message.find("fewer than 50: run more steps"), std::string::npos) << w.message;
  }
  EXPECT_TRUE(warned);
  EXPECT_LE(shorter.burn_in, 75u);

  const ChainDiagnostics longer = diagnose_chain(sample(target, start, 4000), names);
  EXPECT_TRUE(longer.warnings.empty()) << longer.warnings.front().message;
  EXPECT_GT(longer.acceptance_mean, 0.1);
  EXPECT_LT(longer.acceptance_mean, 0.9);
  ASSERT_EQ(longer.tau.size(), 3u);
  for (const AutocorrelationTime& t : longer.tau) {
    EXPECT_TRUE(t.window_found);
    // A few steps to some tens, as the stretch move has in two dimensions.
    EXPECT_GT(t.tau, 1);
    EXPECT_LT(t.tau, 60);
    EXPECT_LE(static_cast<double>(longer.thin), t.tau / 2);
  }
  EXPECT_GE(longer.thin, 1u);
  EXPECT_GT(longer.burn_in, 0u);
}

TEST(ChainDiagnostics, AHealthyPosteriorOfOneOrTwoValuesGivesNoWarning) {
  // The stretch move accepts about 0.81 of its moves on a Gaussian of one
  // value and 0.72 on one of two: a well-mixed chain, which a warning at 0.7
  // would call badly explored.
  const LogDensity one = [](std::size_t, const std::vector<double>& x) {
    return gaussian(x[0], 0.25, 0.01);
  };
  const LogDensity two = [](std::size_t, const std::vector<double>& x) {
    return gaussian(x[0], 0.25, 0.01) + gaussian(x[1], 0.1, 0.001);
  };
  std::vector<std::vector<double>> start_one, start_two;
  for (int w = 0; w < 16; ++w) {
    start_one.push_back({0.25 + 0.001 * (w - 8)});
    start_two.push_back({0.25 + 0.001 * (w - 8), 0.1 + 0.0001 * ((w * 7) % 16 - 8)});
  }
  const ChainDiagnostics d1 = diagnose_chain(sample(one, start_one, 3000), {"SOR"});
  const ChainDiagnostics d2 = diagnose_chain(sample(two, start_two, 3000), {"SOR", "RATEK"});
  EXPECT_GT(d1.acceptance_mean, 0.75);
  EXPECT_GT(d2.acceptance_mean, 0.7);
  EXPECT_TRUE(d1.warnings.empty()) << d1.warnings.front().message;
  EXPECT_TRUE(d2.warnings.empty()) << d2.warnings.front().message;
}

TEST(ChainDiagnostics, RefusesAChainItCannotJudge) {
  const LogDensity flat = [](std::size_t, const std::vector<double>&) { return 0.0; };
  const EnsembleChain chain = sample(flat, {{0}, {1}}, 3);
  EXPECT_THROW(diagnose_chain(chain, {"SOR"}), Error);
  const EnsembleChain longer = sample(flat, {{0}, {1}}, 10);
  EXPECT_THROW(diagnose_chain(longer, {"SOR", "PARTK"}), Error);
}

}  // namespace
}  // namespace swctt
