#include "field/drift.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace swctt {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegree = kPi / 180;

using Field = std::vector<std::vector<double>>;

}  // namespace

DriftMove::DriftMove(const SectorGrid& g, double distance, double direction)
    : g_(g), distance_(distance), direction_(direction), width_(2 * kPi / g.sectors) {
  if (distance == 0) return;
  const int S = g.subdivision;
  const double relative = (direction - g.axis) * kDegree;
  // Along the axis the move is (+-distance, 0) exactly, and mirrored sources
  // land in mirrored cells by construction.
  const double turns = (direction - g.axis) / 180;
  along_axis_ = turns == std::round(turns) && g.sectors % 2 == 0;
  dx_ = along_axis_ ? (std::lround(turns) % 2 == 0 ? distance : -distance)
                    : distance * std::cos(relative);
  dy_ = along_axis_ ? 0.0 : distance * std::sin(relative);
  // The parts' radii and directions.
  for (int cell = 0; cell < g.grid.cells; ++cell) {
    for (int a = 0; a < S; ++a) {
      radius_.push_back(g.geometry.radius(g.grid.dv * (cell + (a + 0.5) / S)));
    }
  }
  for (int sector = 0; sector < g.sectors; ++sector) {
    for (int b = 0; b < S; ++b) {
      const double phi = width_ * (sector + (b + 0.5) / S);
      cos_.push_back(std::cos(phi));
      sin_.push_back(std::sin(phi));
    }
  }
  for (int k = 0; k <= g.sectors; ++k) {
    edge_x_.push_back(std::cos(width_ * k));
    edge_y_.push_back(std::sin(width_ * k));
  }
  const auto cells = static_cast<std::size_t>(g.sectors) * static_cast<std::size_t>(g.grid.cells);
  landings_.resize(cells * static_cast<std::size_t>(S * S));
  known_.assign(cells, false);
}

DriftMove::Landing DriftMove::land(int sector, int cell, int a, int b) const {
  const auto at = [S = g_.subdivision](int whole, int part) {
    return static_cast<std::size_t>(whole) * static_cast<std::size_t>(S) +
           static_cast<std::size_t>(part);
  };
  const double r = radius_[at(cell, a)];
  const std::size_t k = at(sector, b);
  const double x = r * cos_[k] + dx_;
  const double y = r * sin_[k] + dy_;
  // The wellbore holds none of the layer's water: what drifts into it
  // stays in the first cell.
  const double moved =
      std::max(0.0, g_.geometry.G / 2 * (x * x + y * y - g_.geometry.RW * g_.geometry.RW));
  const int to_cell =
      static_cast<int>(std::min<double>(g_.grid.cells, std::floor(moved / g_.grid.dv)));
  return {sector_of(x, y, sector), to_cell};
}

int DriftMove::sector_of(double x, double y, int near) const {
  const int sectors = g_.sectors;
  if (sectors >= 3) {
    const double margin = 1e-9 * (std::abs(x) + std::abs(y));
    for (const int step : {0, -1, 1}) {
      const int k = (near + step + sectors) % sectors;
      const auto e = static_cast<std::size_t>(k);
      const double from = edge_x_[e] * y - edge_y_[e] * x;
      const double to = edge_x_[e + 1] * y - edge_y_[e + 1] * x;
      if (from > margin && to < -margin) return k;
    }
  }
  double angle = std::atan2(y, x);
  if (angle < 0) angle += 2 * kPi;
  return std::min(sectors - 1, static_cast<int>(angle / width_));
}

double DriftMove::apply(Field& field) {
  if (distance_ == 0) return 0;
  const int n = g_.grid.cells, sectors = g_.sectors, S = g_.subdivision;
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
  const int sources = along_axis_ ? sectors / 2 : sectors;
  for (int j = 0; j < sources; ++j) {
    const int mirror = sectors - 1 - j;
    for (int i = 0; i < n; ++i) {
      const double part = field[j][i] * share;
      const double mirror_part = along_axis_ ? field[mirror][i] * share : 0.0;
      if (part == 0 && mirror_part == 0) continue;
      const auto source =
          static_cast<std::size_t>(j) * static_cast<std::size_t>(n) + static_cast<std::size_t>(i);
      Landing* to = &landings_[source * static_cast<std::size_t>(S * S)];
      if (!known_[source]) {
        for (int a = 0; a < S; ++a) {
          for (int b = 0; b < S; ++b) to[a * S + b] = land(j, i, a, b);
        }
        known_[source] = true;
      }
      for (int k = 0; k < S * S; ++k) {
        put(to[k], part);
        if (along_axis_) put({sectors - 1 - to[k].sector, to[k].cell}, mirror_part);
      }
    }
  }
  field.swap(moved);
  return lost * g_.grid.dv / sectors;
}

double move_field(const SectorGrid& g, Field& field, double distance, double direction) {
  return DriftMove(g, distance, direction).apply(field);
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
  DriftMove with_water(g, water, drift.direction);
  loss.C = with_water.apply(C);
  loss.B = with_water.apply(B);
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

DriftLoss drift_step(std::vector<LayerTracers>& sectors, double retardation, DriftMove& water,
                     DriftMove& ester) {
  DriftLoss loss;
  Field A = take(sectors, &LayerTracers::A);
  Field B = take(sectors, &LayerTracers::B);
  Field C = take(sectors, &LayerTracers::C);
  loss.A = retardation * ester.apply(A);
  loss.B = water.apply(B);
  loss.C = water.apply(C);
  give(sectors, &LayerTracers::A, A);
  give(sectors, &LayerTracers::B, B);
  give(sectors, &LayerTracers::C, C);
  return loss;
}

}  // namespace swctt
