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

PartPlaces::PartPlaces(const SectorGrid& g)
    : g_(g),
      width_(2 * kPi / g.sectors),
      cells_per_square_ft_(g.geometry.G / 2 / g.grid.dv),
      well_cells_(cells_per_square_ft_ * g.geometry.RW * g.geometry.RW) {
  const int S = g.subdivision;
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
}

PartPlaces::Landing PartPlaces::land(double x, double y, int near) const {
  // The water volume from the well to the point, in cells: never negative
  // (so truncation is the floor), at most the cells (beyond the outer face).
  const double cells = std::max(0.0, cells_per_square_ft_ * (x * x + y * y) - well_cells_);
  const int to_cell = cells < g_.grid.cells ? static_cast<int>(cells) : g_.grid.cells;
  return {sector_of(x, y, near), to_cell};
}

int PartPlaces::sector_of(double x, double y, int near) const {
  const int sectors = g_.sectors;
  if (sectors >= 3) {
    // The side of each edge of sector `near`; a point clockwise of its first
    // edge is tried in the sector before, one beyond its second in the next.
    const double margin = 1e-9 * (std::abs(x) + std::abs(y));
    int k = near;
    for (int tried = 0; tried < 2; ++tried) {
      const auto e = static_cast<std::size_t>(k);
      const bool after_first = edge_x_[e] * y - edge_y_[e] * x > margin;
      const bool before_second = edge_x_[e + 1] * y - edge_y_[e + 1] * x < -margin;
      if (after_first && before_second) return k;
      if (!after_first && !before_second) break;
      k += after_first ? 1 : -1;
      if (k < 0) k += sectors;
      if (k >= sectors) k -= sectors;
    }
  }
  double angle = std::atan2(y, x);
  if (angle < 0) angle += 2 * kPi;
  return std::min(sectors - 1, static_cast<int>(angle / width_));
}

Shift shift_of(const SectorGrid& g, double distance, double direction) {
  const double turns = (direction - g.axis) / 180;
  Shift s;
  s.along_axis = turns == std::round(turns) && g.sectors % 2 == 0;
  if (s.along_axis) {
    s.dx = std::lround(turns) % 2 == 0 ? distance : -distance;
  } else {
    const double relative = (direction - g.axis) * kDegree;
    s.dx = distance * std::cos(relative);
    s.dy = distance * std::sin(relative);
  }
  return s;
}

DriftMove::DriftMove(const SectorGrid& g, double distance, double direction)
    : g_(g),
      distance_(distance),
      direction_(direction),
      shift_(shift_of(g, distance, direction)),
      places_(g) {
  const auto cells = static_cast<std::size_t>(g.sectors) * static_cast<std::size_t>(g.grid.cells);
  landings_.resize(cells * static_cast<std::size_t>(g.subdivision * g.subdivision));
  known_.assign(cells, false);
}

double DriftMove::apply(Field& field) {
  if (distance_ == 0) return 0;
  const int n = g_.grid.cells, sectors = g_.sectors, S = g_.subdivision;
  const bool along_axis = shift_.along_axis;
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
      const auto source =
          static_cast<std::size_t>(j) * static_cast<std::size_t>(n) + static_cast<std::size_t>(i);
      Landing* to = &landings_[source * static_cast<std::size_t>(S * S)];
      if (!known_[source]) {
        for (int a = 0; a < S; ++a) {
          for (int b = 0; b < S; ++b) {
            to[a * S + b] = places_.land(places_.x(j, i, a, b) + shift_.dx,
                                         places_.y(j, i, a, b) + shift_.dy, j);
          }
        }
        known_[source] = true;
      }
      for (int k = 0; k < S * S; ++k) {
        put(to[k], part);
        if (along_axis) put({sectors - 1 - to[k].sector, to[k].cell}, mirror_part);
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

// The number of moments at which the B formed during a shut-in leaves A's
// path: enough that their places lie closer than the finest cell's width.
int formation_moments(const SectorGrid& g, double spread) {
  const double outer = g.geometry.radius(g.grid.dv * g.grid.cells);
  const double finest = std::min(g.grid.dv / (g.geometry.G * outer), 2 * kPi * outer / g.sectors);
  return std::clamp(static_cast<int>(std::ceil(spread / finest)), 1, 512);
}

// A field's parts put where they land, and what lands beyond the grid.
struct Landed {
  Field field;
  double lost = 0;

  Landed(int sectors, int cells) : field(sectors, std::vector<double>(cells, 0.0)) {}
  void put(PartPlaces::Landing to, double part) {
    if (to.cell >= static_cast<int>(field[0].size())) {
      lost += part;
    } else {
      field[to.sector][to.cell] += part;
    }
  }
};

}  // namespace

DriftLoss drift_shut_in(const SectorGrid& g, std::vector<LayerTracers>& sectors, double retardation,
                        double RATEK, const Drift& drift, double days) {
  DriftLoss loss;
  const double water = drift.speed * days;
  const double kept = std::exp(-RATEK * days / retardation);
  if (water == 0) {
    // Nothing moves: A hydrolyses where it is.
    for (LayerTracers& t : sectors) {
      for (std::size_t i = 0; i < t.A.size(); ++i) {
        const double before = t.A[i];
        t.A[i] = before * kept;
        t.B[i] += retardation * (before - t.A[i]);
      }
    }
    return loss;
  }
  // Every part of every cell is carried once for each move from its place
  // at the start: C and B with the water, A at the drift over its
  // retardation, and the B that A forms at each moment from where A was
  // then. B formed in [s, s + h] is R (e^(-k s / R) - e^(-k (s + h) / R))
  // per unit of A's start; it sits where A was at the middle of that time,
  // then moves with the water for the rest of the shut-in. The weights add
  // up to what A loses, so A + B is kept exactly.
  const Shift with_water = shift_of(g, water, drift.direction);
  const Shift ester = shift_of(g, water / retardation, drift.direction);
  std::vector<Shift> formed;
  std::vector<double> weights;
  if (RATEK > 0) {
    const int moments = formation_moments(g, water * (1 - 1 / retardation));
    const double h = days / moments;
    for (int m = 0; m < moments; ++m) {
      const double s = m * h, middle = s + h / 2;
      weights.push_back(retardation * (std::exp(-RATEK * s / retardation) -
                                       std::exp(-RATEK * (s + h) / retardation)));
      formed.push_back(
          shift_of(g, drift.speed * (middle / retardation + (days - middle)), drift.direction));
    }
  }
  const int n = g.grid.cells, count = g.sectors, S = g.subdivision;
  const Field A0 = take(sectors, &LayerTracers::A);
  const Field B0 = take(sectors, &LayerTracers::B);
  const Field C0 = take(sectors, &LayerTracers::C);
  Landed A(count, n), B(count, n), C(count, n), formed_B(count, n);
  const PartPlaces places(g);
  const bool along_axis = with_water.along_axis;
  const double share = 1.0 / (S * S);
  const int sources = along_axis ? count / 2 : count;
  using Landing = PartPlaces::Landing;
  const auto mirrored = [&](Landing to) { return Landing{count - 1 - to.sector, to.cell}; };
  for (int j = 0; j < sources; ++j) {
    const int mirror = count - 1 - j;
    for (int i = 0; i < n; ++i) {
      const double a = A0[j][i] * share, b = B0[j][i] * share, c = C0[j][i] * share;
      const double a_m = along_axis ? A0[mirror][i] * share : 0.0;
      const double b_m = along_axis ? B0[mirror][i] * share : 0.0;
      const double c_m = along_axis ? C0[mirror][i] * share : 0.0;
      const bool water_moves = b != 0 || c != 0 || b_m != 0 || c_m != 0;
      const bool ester_moves = a != 0 || a_m != 0;
      if (!water_moves && !ester_moves) continue;
      for (int ra = 0; ra < S; ++ra) {
        const double r = places.radius(i, ra);
        for (int rb = 0; rb < S; ++rb) {
          const double x = r * places.cos(j, rb), y = r * places.sin(j, rb);
          const auto carry = [&](const Shift& s, Landed& into, double own, double its_mirror) {
            const Landing to = places.land(x + s.dx, y + s.dy, j);
            into.put(to, own);
            if (along_axis) into.put(mirrored(to), its_mirror);
          };
          if (water_moves) {
            const Landing to = places.land(x + with_water.dx, y + with_water.dy, j);
            C.put(to, c);
            B.put(to, b);
            if (along_axis) {
              C.put(mirrored(to), c_m);
              B.put(mirrored(to), b_m);
            }
          }
          if (!ester_moves) continue;
          carry(ester, A, a, a_m);
          for (std::size_t m = 0; m < formed.size(); ++m) {
            carry(formed[m], formed_B, weights[m] * a, weights[m] * a_m);
          }
        }
      }
    }
  }
  for (int j = 0; j < count; ++j) {
    for (int i = 0; i < n; ++i) {
      A.field[j][i] *= kept;
      B.field[j][i] += formed_B.field[j][i];
    }
  }
  const double per_cell = g.grid.dv / count;
  loss.A = retardation * kept * A.lost * per_cell;
  loss.B = (B.lost + formed_B.lost) * per_cell;
  loss.C = C.lost * per_cell;
  give(sectors, &LayerTracers::A, A.field);
  give(sectors, &LayerTracers::B, B.field);
  give(sectors, &LayerTracers::C, C.field);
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
