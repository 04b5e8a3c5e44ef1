#include "field/drift.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace swctt {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegree = kPi / 180;

using Field = std::vector<std::vector<double>>;

// Where the centre of each part of a cell lands after a move of (dx, dy)
// (in the frame of the grid's axis): the cell (sector, cell), or cell ==
// cells beyond the outer face.
struct Landing {
  int sector = 0, cell = 0;
};

class Mover {
 public:
  Mover(const SectorGrid& g, double dx, double dy)
      : g_(g), dx_(dx), dy_(dy), width_(2 * kPi / g.sectors) {}

  Landing land(int sector, int cell, int a, int b) const {
    const int S = g_.subdivision;
    const double v = g_.grid.dv * (cell + (a + 0.5) / S);
    const double r = g_.geometry.radius(v);
    const double phi = width_ * (sector + (b + 0.5) / S);
    const double x = r * std::cos(phi) + dx_;
    const double y = r * std::sin(phi) + dy_;
    // The wellbore holds none of the layer's water: what drifts into it
    // stays in the first cell.
    const double moved =
        std::max(0.0, g_.geometry.G / 2 * (x * x + y * y - g_.geometry.RW * g_.geometry.RW));
    const int to_cell =
        static_cast<int>(std::min<double>(g_.grid.cells, std::floor(moved / g_.grid.dv)));
    double angle = std::atan2(y, x);
    if (angle < 0) angle += 2 * kPi;
    const int to_sector = std::min(g_.sectors - 1, static_cast<int>(angle / width_));
    return {to_sector, to_cell};
  }

 private:
  const SectorGrid& g_;
  double dx_, dy_, width_;
};

}  // namespace

double move_field(const SectorGrid& g, Field& field, double distance, double direction) {
  if (distance == 0) return 0;
  const int n = g.grid.cells, sectors = g.sectors, S = g.subdivision;
  const double relative = (direction - g.axis) * kDegree;
  // Along the axis the move is (+-distance, 0) exactly, and mirrored sources
  // land in mirrored cells by construction.
  const double turns = (direction - g.axis) / 180;
  const bool along_axis = turns == std::round(turns) && sectors % 2 == 0;
  const double dx = along_axis ? (std::lround(turns) % 2 == 0 ? distance : -distance)
                               : distance * std::cos(relative);
  const double dy = along_axis ? 0.0 : distance * std::sin(relative);
  const Mover mover(g, dx, dy);
  Field moved(sectors, std::vector<double>(n, 0.0));
  double lost = 0;
  const double share = 1.0 / (S * S);
  const auto put = [&](Landing to, double part) {
    if (to.cell >= n) {
      lost += part;
    } else {
      moved[to.sector][to.cell] += part;
    }
  };
  const int sources = along_axis ? sectors / 2 : sectors;
  for (int j = 0; j < sources; ++j) {
    const int mirror = sectors - 1 - j;
    for (int i = 0; i < n; ++i) {
      const double part = field[j][i] * share;
      const double mirror_part = along_axis ? field[mirror][i] * share : 0.0;
      if (part == 0 && mirror_part == 0) continue;
      for (int a = 0; a < S; ++a) {
        for (int b = 0; b < S; ++b) {
          const Landing to = mover.land(j, i, a, b);
          put(to, part);
          if (along_axis) put({sectors - 1 - to.sector, to.cell}, mirror_part);
        }
      }
    }
  }
  field.swap(moved);
  return lost * g.grid.dv / sectors;
}

namespace {

Field take(std::vector<LayerTracers>& sectors, std::vector<double> LayerTracers::*tracer) {
  Field f;
  f.reserve(sectors.size());
  for (LayerTracers& t : sectors) f.push_back(std::move(t.*tracer));
  return f;
}

void give(std::vector<LayerTracers>& sectors, std::vector<double> LayerTracers::*tracer, Field& f) {
  for (std::size_t j = 0; j < sectors.size(); ++j) sectors[j].*tracer = std::move(f[j]);
}

// Adds `weight` x `from` into `into`.
void add_scaled(Field& into, const Field& from, double weight) {
  for (std::size_t j = 0; j < into.size(); ++j) {
    for (std::size_t i = 0; i < into[j].size(); ++i) into[j][i] += weight * from[j][i];
  }
}

// The number of moments at which the B formed during a shut-in leaves A's
// path: enough that their places lie closer than the finest cell's width.
int formation_moments(const SectorGrid& g, double spread) {
  const double outer = g.geometry.radius(g.grid.dv * g.grid.cells);
  const double finest = std::min(g.grid.dv / (g.geometry.G * outer), 2 * kPi * outer / g.sectors);
  return std::clamp(static_cast<int>(std::ceil(spread / finest)), 1, 512);
}

}  // namespace

DriftLoss drift_shut_in(const SectorGrid& g, std::vector<LayerTracers>& sectors, double retardation,
                        double RATEK, const Drift& drift, double days) {
  DriftLoss loss;
  const double water = drift.speed * days;
  Field A0 = take(sectors, &LayerTracers::A);
  Field B = take(sectors, &LayerTracers::B);
  Field C = take(sectors, &LayerTracers::C);
  loss.C = move_field(g, C, water, drift.direction);
  loss.B = move_field(g, B, water, drift.direction);
  if (RATEK > 0) {
    // B formed in [s, s + h] is R (e^(-k s / R) - e^(-k (s + h) / R)) per
    // unit of A's start; it sits where A was at the middle of that time,
    // then moves with the water for the rest of the shut-in. The weights add
    // up to what A loses, so A + B is kept exactly.
    const int moments = formation_moments(g, water * (1 - 1 / retardation));
    const double h = days / moments;
    for (int m = 0; m < moments; ++m) {
      const double s = m * h, middle = s + h / 2;
      const double weight = retardation * (std::exp(-RATEK * s / retardation) -
                                           std::exp(-RATEK * (s + h) / retardation));
      Field formed = A0;
      const double place = drift.speed * (middle / retardation + (days - middle));
      const double lost = move_field(g, formed, place, drift.direction);
      add_scaled(B, formed, weight);
      loss.B += weight * lost;
    }
  }
  const double kept = std::exp(-RATEK * days / retardation);
  loss.A = retardation * kept * move_field(g, A0, water / retardation, drift.direction);
  for (auto& sector : A0) {
    for (double& a : sector) a *= kept;
  }
  give(sectors, &LayerTracers::A, A0);
  give(sectors, &LayerTracers::B, B);
  give(sectors, &LayerTracers::C, C);
  return loss;
}

DriftLoss drift_step(const SectorGrid& g, std::vector<LayerTracers>& sectors, double retardation,
                     const Drift& drift, double days) {
  DriftLoss loss;
  const double water = drift.speed * days;
  Field A = take(sectors, &LayerTracers::A);
  Field B = take(sectors, &LayerTracers::B);
  Field C = take(sectors, &LayerTracers::C);
  loss.A = retardation * move_field(g, A, water / retardation, drift.direction);
  loss.B = move_field(g, B, water, drift.direction);
  loss.C = move_field(g, C, water, drift.direction);
  give(sectors, &LayerTracers::A, A);
  give(sectors, &LayerTracers::B, B);
  give(sectors, &LayerTracers::C, C);
  return loss;
}

}  // namespace swctt
