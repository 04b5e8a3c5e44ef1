#include "support/drift_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace swctt::test {
namespace {

constexpr double kPi = std::numbers::pi;

// The share of the circle by counting points spread evenly over it, and the
// shared area by a midpoint rule in polar coordinates: slow, independent
// evaluations of the same geometry.
double counted_share(double rho, const ShiftedBank& bank, int points) {
  int inside = 0;
  for (int i = 0; i < points; ++i) {
    const double theta = 2.0 * kPi * (i + 0.5) / points;
    const double dx = rho * std::cos(theta) - bank.shift;
    const double dy = rho * std::sin(theta);
    const double r = std::hypot(dx, dy);
    if (r >= bank.r_inner && r <= bank.r_outer) ++inside;
  }
  return static_cast<double>(inside) / points;
}

double integrated_area(double rho, const ShiftedBank& bank, int rings) {
  double area = 0.0;
  for (int k = 0; k < rings; ++k) {
    const double r = rho * (k + 0.5) / rings;
    area += counted_share(r, bank, 4000) * 2.0 * kPi * r * (rho / rings);
  }
  return area;
}

TEST(DriftGeometry, ShareOfTheCircleAgreesWithPointsCounted) {
  const struct {
    int line;
    ShiftedBank bank;
    double rho;
  } cases[] = {
      {__LINE__, {0.0, 10.0, 0.0}, 5.0},   // a disc around the well: all inside
      {__LINE__, {0.0, 10.0, 0.0}, 12.0},  // beyond it: none
      {__LINE__, {4.0, 10.0, 0.0}, 3.0},   // inside the annulus' hole
      {__LINE__, {4.0, 10.0, 2.5}, 3.0},   // the hole shifted over the circle
      {__LINE__, {4.0, 10.0, 2.5}, 9.0},   // across the outer edge
      {__LINE__, {0.0, 10.0, 12.0}, 4.0},  // the disc carried past the well
      {__LINE__, {6.0, 8.0, 3.0}, 6.5},    // a thin ring, both edges crossed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_NEAR(share_of_circle_in_bank(c.rho, c.bank), counted_share(c.rho, c.bank, 200000), 2e-5);
  }
}

TEST(DriftGeometry, AreaInTheBankAgreesWithItsIntegral) {
  const ShiftedBank banks[] = {{0.0, 10.0, 3.0}, {4.0, 10.0, 2.5}, {6.0, 8.0, 7.0}};
  for (const auto& bank : banks) {
    for (const double rho : {2.0, 7.0, 11.0, 20.0}) {
      SCOPED_TRACE(testing::Message() << "rho " << rho << " shift " << bank.shift);
      const double area = area_of_disc_in_bank(rho, bank);
      EXPECT_NEAR(area, integrated_area(rho, bank, 400), 2e-3 * (1.0 + area));
    }
  }
}

TEST(DriftGeometry, AWellThatDrawsEveryThingRecoversTheWholeBankWhateverTheShift) {
  for (const double shift : {0.0, 1.0, 5.0}) {
    const ShiftedBank bank{3.0, 9.0, shift};
    EXPECT_NEAR(recovery_within(9.0 + shift + 1.0, bank), 1.0, 1e-12);
  }
  // Undisturbed, the disc of the bank's outer radius holds all of it, and
  // a shifted bank leaves part of itself outside that disc.
  EXPECT_NEAR(recovery_within(9.0, {3.0, 9.0, 0.0}), 1.0, 1e-12);
  EXPECT_LT(recovery_within(9.0, {3.0, 9.0, 2.0}), 1.0);
}

TEST(DriftGeometry, RadiusOfAWaterVolume) {
  // pi x 10^2 x 20 x 0.25 = 1570.796... ft3 of water within 10 ft.
  EXPECT_NEAR(radius_of_water_volume(kPi * 100.0 * 20.0 * 0.25, 20.0, 0.25), 10.0, 1e-12);
}

}  // namespace
}  // namespace swctt::test
