// The drift's moves of a field on the sectors: amounts kept, mirror images,
// a move as the exact shift of a small patch.
#include "field/drift.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace swctt {
namespace {

SectorGrid grid(int sectors, double axis = 0) {
  // 10 ft thick, porosity 0.25: G = 2 pi 10 0.25; 200 cells reach about 20 ft.
  const LayerGeometry geometry{0.25, 2 * 3.141592653589793 * 10 * 0.25};
  return {geometry, {200, 7.85 * 400 / 200}, sectors, 4, axis};
}

double total(const std::vector<std::vector<double>>& f) {
  double sum = 0;
  for (const auto& s : f) sum = std::accumulate(s.begin(), s.end(), sum);
  return sum;
}

// A ring of unit concentration between cells lo and hi in every sector.
std::vector<std::vector<double>> ring(const SectorGrid& g, int lo, int hi) {
  std::vector<std::vector<double>> f(g.sectors, std::vector<double>(g.grid.cells, 0.0));
  for (auto& s : f) {
    for (int i = lo; i < hi; ++i) s[i] = 1;
  }
  return f;
}

TEST(DriftMove, KeepsEveryAmountButWhatLandsBeyondTheGrid) {
  const struct {
    double distance, direction;
    bool loses;
  } cases[] = {{0.7, 0, false}, {2.5, 33, false}, {2.5, 180, false}, {15, 90, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.direction);
    const SectorGrid g = grid(24);
    auto f = ring(g, 60, 120);
    const double before = total(f) * g.grid.dv / g.sectors;
    const double lost = move_field(g, f, c.distance, c.direction);
    EXPECT_NEAR(total(f) * g.grid.dv / g.sectors + lost, before, 1e-12 * before);
    EXPECT_EQ(lost > 0, c.loses);
  }
}

TEST(DriftMove, AlongTheAxisTheTwoSidesAreMirrorImagesExactly) {
  for (const double direction : {20.0, 200.0}) {
    const SectorGrid g = grid(16, 20);
    auto f = ring(g, 40, 90);
    f[3][50] = 7;  // and its mirror image
    f[12][50] = 7;
    move_field(g, f, 3.3, direction);
    for (int j = 0; j < 8; ++j) EXPECT_EQ(f[j], f[15 - j]) << j;
  }
}

// The centre of a field's amount, ft from the well, by the cells' centres.
struct Centre {
  double x = 0, y = 0;
};
Centre centre_of(const SectorGrid& g, const std::vector<std::vector<double>>& f) {
  double mx = 0, my = 0, m = 0;
  const double width = 2 * 3.141592653589793 / g.sectors;
  for (int j = 0; j < g.sectors; ++j) {
    for (int i = 0; i < g.grid.cells; ++i) {
      const double r = g.geometry.radius(g.grid.dv * (i + 0.5));
      mx += f[j][i] * r * std::cos(width * (j + 0.5));
      my += f[j][i] * r * std::sin(width * (j + 0.5));
      m += f[j][i];
    }
  }
  return {mx / m, my / m};
}

TEST(DriftMove, AMoveShiftsTheBanksCentreByTheDistance) {
  // The centre of a ring's amount moves with it, within the cells' sizes.
  const SectorGrid g = grid(64);
  auto f = ring(g, 80, 120);
  move_field(g, f, 2.0, 0);
  const Centre c = centre_of(g, f);
  EXPECT_NEAR(c.x, 2.0, 0.05);
  EXPECT_NEAR(c.y, 0.0, 1e-9);
}

// A ring of A alone drifting v = 0.5 ft/day for T = 5 days, R = 2, k = 0.1:
// A's centre moves v T / R; the B formed at s, a share a e^(-a s) ds of
// what hydrolyses (a = k / R), moves v s / R and then v (T - s), so B's
// centre moves v T - v (1 - 1/R) (1 - e^(-aT) (1 + aT)) / (a (1 - e^(-aT))),
// 1.9010 ft; across the drift, neither moves.
TEST(DriftShutIn, TheBanksOfAAndOfTheBFormedMoveAsTheirTimesOfFormationSay) {
  const SectorGrid g = grid(64);
  const double v = 0.5, T = 5, R = 2, k = 0.1, a = k / R;
  std::vector<LayerTracers> sectors(64);
  const auto ring_A = ring(g, 80, 120);
  for (int j = 0; j < 64; ++j) {
    sectors[j].A = ring_A[j];
    sectors[j].B.assign(200, 0.0);
    sectors[j].C.assign(200, 0.0);
  }
  drift_shut_in(g, sectors, R, k, {v, 0}, T);
  std::vector<std::vector<double>> A, B;
  for (const LayerTracers& t : sectors) {
    A.push_back(t.A);
    B.push_back(t.B);
  }
  const double e = std::exp(-a * T);
  const double B_shift = v * T - v * (1 - 1 / R) * (1 - e * (1 + a * T)) / (a * (1 - e));
  EXPECT_NEAR(B_shift, 1.9010, 1e-4);
  // Within a seventh of a cell's radial width (0.07 ft here): all of B
  // formed at the shut-in's middle would be 0.026 ft off.
  EXPECT_NEAR(centre_of(g, A).x, v * T / R, 0.01);
  EXPECT_NEAR(centre_of(g, B).x, B_shift, 0.01);
  EXPECT_NEAR(centre_of(g, A).y, 0, 1e-9);
  EXPECT_NEAR(centre_of(g, B).y, 0, 1e-9);
}

TEST(DriftShutIn, WhatAHydrolysesIsWhatBGains) {
  const SectorGrid g = grid(12, 0);
  std::vector<LayerTracers> sectors(12);
  for (auto& t : sectors) {
    t.A.assign(200, 0.0);
    t.B.assign(200, 0.0);
    t.C.assign(200, 0.0);
    for (int i = 70; i < 110; ++i) t.A[i] = t.C[i] = 1;
  }
  const double R = 2, k = 0.1, days = 5;
  const DriftLoss loss = drift_shut_in(g, sectors, R, k, {0.5, 0}, days);
  double A = 0, B = 0;
  for (const auto& t : sectors) {
    A += R * std::accumulate(t.A.begin(), t.A.end(), 0.0);
    B += std::accumulate(t.B.begin(), t.B.end(), 0.0);
  }
  const double start = R * 40 * 12;
  EXPECT_EQ(loss.A + loss.B + loss.C, 0);
  EXPECT_NEAR(A, start * std::exp(-k * days / R), 1e-12 * start);
  EXPECT_NEAR(A + B, start, 1e-12 * start);
}

}  // namespace
}  // namespace swctt
