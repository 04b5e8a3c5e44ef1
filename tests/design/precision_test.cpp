// The first-order precision of a least-squares fit, on a straight line whose
// covariance is worked out by hand.
#include "design/precision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace swctt {
namespace {

// y = a + b x at x = 0, 1, 2, 3 with noise of SD 1: the residuals' Jacobian
// in noise units is -[1 x], so J^T J = [[4, 6], [6, 14]], its inverse
// [[14, -6], [-6, 4]] / 20: SE(a) = sqrt(0.7), SE(b) = sqrt(0.2), and the
// correlation -6 / sqrt(14 x 4).
const std::vector<double> kLine{-1, 0, -1, -1, -1, -2, -1, -3};

TEST(PredictPrecision, AStraightLineByHand) {
  const Prediction p = predict_precision({"SOR", "b"}, {0.25, 2}, kLine, {}, 0);
  ASSERT_TRUE(p.determined) << p.undetermined;
  EXPECT_EQ(p.measured_values, 4u);
  EXPECT_NEAR(p.values[0].standard_error, std::sqrt(0.7), 1e-12);
  EXPECT_NEAR(p.values[1].standard_error, std::sqrt(0.2), 1e-12);
  EXPECT_NEAR(p.values[0].noise_error, std::sqrt(0.7), 1e-12);
  EXPECT_EQ(p.values[0].partk_error, 0);
  EXPECT_NEAR(p.correlation[1], -6 / std::sqrt(56.0), 1e-12);
  EXPECT_NEAR(p.correlation[2], -6 / std::sqrt(56.0), 1e-12);
  EXPECT_NEAR(p.correlation[0], 1, 1e-12);
  // The normal 95 % interval about the guess.
  EXPECT_NEAR(p.values[0].low, 0.25 - 1.959963984540054 * std::sqrt(0.7), 1e-12);
  EXPECT_NEAR(p.values[0].high, 0.25 + 1.959963984540054 * std::sqrt(0.7), 1e-12);
  EXPECT_NEAR(p.sor_error(), std::sqrt(0.7), 1e-12);
}

TEST(PredictPrecision, AnInputThatActsLikeAFreeValueShiftsItAlone) {
  // A PARTK whose derivative is twice a's column moves the fitted a by 2 per
  // unit and leaves b alone: a's error gains 2 x SD in quadrature.
  const std::vector<double> twice_a{-2, -2, -2, -2};
  const double sd = 0.3;
  const Prediction p = predict_precision({"SOR", "b"}, {0.25, 2}, kLine, twice_a, sd);
  ASSERT_TRUE(p.determined);
  EXPECT_NEAR(p.values[0].partk_error, 2 * sd, 1e-12);
  EXPECT_NEAR(p.values[1].partk_error, 0, 1e-12);
  EXPECT_NEAR(p.values[0].standard_error, std::sqrt(0.7 + 4 * sd * sd), 1e-12);
  EXPECT_NEAR(p.values[1].standard_error, std::sqrt(0.2), 1e-12);
  // The shared shift adds no covariance with b: cov(a, b) stays -6/20.
  EXPECT_NEAR(p.correlation[1], -0.3 / std::sqrt((0.7 + 4 * sd * sd) * 0.2), 1e-12);
}

TEST(PredictPrecision, ValuesThatMoveTheResidualsAlikeAreUndetermined) {
  // Two columns the same: J^T J is singular.
  const std::vector<double> alike{1, 1, 2, 2, 3, 3};
  const Prediction p = predict_precision({"SOR", "RATEK"}, {0.25, 0.1}, alike, {}, 0);
  EXPECT_FALSE(p.determined);
  EXPECT_NE(p.undetermined.find("not independently determined"), std::string::npos);
  EXPECT_TRUE(std::isnan(p.sor_error()));
  ASSERT_EQ(p.values.size(), 2u);
  EXPECT_EQ(p.values[0].name, "SOR");
  EXPECT_EQ(p.values[1].value, 0.1);
}

TEST(PredictPrecision, TheSorErrorIsTheLargestOfTheSorValues) {
  // Two independent values, SOR1 with SE 1/2 and SOR2 with SE 1/4, and RATEK with SE 1.
  const std::vector<double> diagonal{2, 0, 0, 0, 4, 0, 0, 0, 1};
  const Prediction p =
      predict_precision({"SOR1", "SOR2", "RATEK"}, {0.2, 0.3, 0.1}, diagonal, {}, 0);
  ASSERT_TRUE(p.determined);
  EXPECT_NEAR(p.values[2].standard_error, 1, 1e-12);
  EXPECT_NEAR(p.sor_error(), 0.5, 1e-12);
}

}  // namespace
}  // namespace swctt
