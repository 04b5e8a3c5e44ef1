#include "field/transport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace swctt {

namespace {

// The monotonised-central limited slope from the upwind and the local
// difference: the smallest of twice each and their mean, none at an extremum
// (branch-free, so that the face loops vectorise).
double limited(double upwind, double local) {
  const double sign = std::copysign(1.0, local);
  const double slope =
      std::min(std::min(2 * upwind * sign, 2 * local * sign), 0.5 * (upwind + local) * sign);
  return sign * std::max(0.0, slope);
}

// The value beyond a boundary cell, extrapolated from its two cells, never negative.
double extrapolated(double boundary, double inner) { return std::max(0.0, 2 * boundary - inner); }

double sum(const std::vector<double>& c) { return std::accumulate(c.begin(), c.end(), 0.0); }

}  // namespace

double LayerGeometry::radius(double v) const { return std::sqrt(RW * RW + 2 * v / G); }

TransportOperator::TransportOperator(const LayerGeometry& geometry, const VolumeGrid& grid,
                                     double retardation, double RATEK, double dispersivity)
    : geometry_(geometry),
      grid_(grid),
      retardation_(retardation),
      RATEK_(RATEK),
      dispersivity_(dispersivity) {
  const auto n = static_cast<std::size_t>(grid.cells);
  face_radius_.resize(n + 1);
  for (std::size_t j = 0; j <= n; ++j) face_radius_[j] = geometry.radius(grid.dv * double(j));
  flux_.assign(n + 1, 0.0);
}

LayerTracers TransportOperator::empty_layer() const {
  const auto n = static_cast<std::size_t>(grid_.cells);
  return {std::vector<double>(n, 0.0), std::vector<double>(n, 0.0), std::vector<double>(n, 0.0)};
}

void TransportOperator::shut_in(LayerTracers& t, double dt) const {
  const double kept = std::exp(-RATEK_ * dt / retardation_);
  for (std::size_t i = 0; i < t.A.size(); ++i) {
    const double before = t.A[i];
    t.A[i] = before * kept;
    t.B[i] += retardation_ * (before - t.A[i]);
  }
}

double TransportOperator::amount_A(const LayerTracers& t) const {
  return retardation_ * sum(t.A) * grid_.dv;
}
double TransportOperator::amount_B(const LayerTracers& t) const { return sum(t.B) * grid_.dv; }
double TransportOperator::amount_C(const LayerTracers& t) const { return sum(t.C) * grid_.dv; }

void TransportOperator::prepare(double Q, double dt) {
  if (Q == prepared_Q_ && dt == prepared_dt_) return;
  build(half_A_, retardation_, RATEK_, dt / 2, Q);
  build(half_water_, 1.0, 0.0, dt / 2, Q);
  build(whole_A_, retardation_, RATEK_, dt, Q);
  build(whole_water_, 1.0, 0.0, dt, Q);
  prepared_Q_ = Q;
  prepared_dt_ = dt;
}

void TransportOperator::build(DispersionSystem& system, double s, double k, double dt,
                              double Q) const {
  const auto n = static_cast<std::size_t>(grid_.cells);
  // Half of K dt / dv^2 at the inner faces; no dispersive flux crosses the
  // well face or the outer face.
  const double scale = 0.5 * dispersivity_ * std::abs(Q) * geometry_.G * dt / (grid_.dv * grid_.dv);
  const double decay = 0.5 * k * dt;
  system.decay = decay;
  for (std::vector<double>* v :
       {&system.left, &system.right, &system.keep, &system.factor, &system.pivot, &system.lifted}) {
    v->assign(n, 0.0);
  }
  for (std::size_t i = 0; i < n; ++i) {
    system.left[i] = i > 0 ? scale * face_radius_[i] : 0.0;
    system.right[i] = i + 1 < n ? scale * face_radius_[i + 1] : 0.0;
    system.keep[i] = s - decay - system.left[i] - system.right[i];
  }
  // Thomas elimination of the diagonally dominant matrix, once.
  double diagonal = s + decay + system.left[0] + system.right[0];
  system.pivot[0] = 1 / diagonal;
  for (std::size_t i = 1; i < n; ++i) {
    system.factor[i] = -system.left[i] * system.pivot[i - 1];
    diagonal =
        s + decay + system.left[i] + system.right[i] + system.factor[i] * system.right[i - 1];
    system.pivot[i] = 1 / diagonal;
  }
  for (std::size_t i = 0; i + 1 < n; ++i) system.lifted[i] = system.right[i] * system.pivot[i];
}

namespace {

// One Crank-Nicolson step of `N` tracers at once, each `c[j]` with its own
// system, in place: the right-hand side and the elimination in one forward
// sweep (into `y[j]`, already divided by the pivot), then the back
// substitution. A tracer with a `source[j]` adds it to its right-hand side.
// The sweeps run side by side: each one's steps wait on its last, so
// together they keep the processor busy.
template <std::size_t N>
void crank_nicolson(const std::array<const DispersionSystem*, N>& m,
                    const std::array<double*, N>& c, const std::array<const double*, N>& source,
                    const std::array<double*, N>& y, std::size_t n) {
  // Row i of the elimination, from the right-hand side `rhs`.
  std::array<double, N> previous{};
  const auto eliminate = [&](std::size_t j, std::size_t i, double rhs) {
    const DispersionSystem& s = *m[j];
    if (source[j] != nullptr) rhs += source[j][i];
    const double eliminated = rhs - s.factor[i] * previous[j];
    previous[j] = eliminated;
    y[j][i] = eliminated * s.pivot[i];
  };
  if (n == 1) {
    for (std::size_t j = 0; j < N; ++j) {
      eliminate(j, 0, m[j]->keep[0] * c[j][0]);
      c[j][0] = y[j][0];
    }
    return;
  }
  for (std::size_t j = 0; j < N; ++j)
    eliminate(j, 0, m[j]->keep[0] * c[j][0] + m[j]->right[0] * c[j][1]);
  for (std::size_t i = 1; i + 1 < n; ++i) {
    for (std::size_t j = 0; j < N; ++j) {
      const DispersionSystem& s = *m[j];
      const double* v = c[j];
      eliminate(j, i, s.left[i] * v[i - 1] + s.keep[i] * v[i] + s.right[i] * v[i + 1]);
    }
  }
  for (std::size_t j = 0; j < N; ++j) {
    eliminate(j, n - 1, m[j]->left[n - 1] * c[j][n - 2] + m[j]->keep[n - 1] * c[j][n - 1]);
    c[j][n - 1] = y[j][n - 1];
  }
  for (std::size_t i = n - 1; i-- > 0;) {
    for (std::size_t j = 0; j < N; ++j) c[j][i] = y[j][i] + m[j]->lifted[i] * c[j][i + 1];
  }
}

}  // namespace

void TransportOperator::disperse(std::span<LayerTracers> sets, const DispersionSystem& A,
                                 const DispersionSystem& water) {
  const std::size_t n = static_cast<std::size_t>(grid_.cells);
  const bool disperses = dispersivity_ > 0;
  if (!disperses && RATEK_ == 0) return;
  for (std::vector<double>* v : {&source_, &rhs_A_, &rhs_B_, &rhs_C_}) v->resize(n);
  for (LayerTracers& t : sets) {
    // B gains what A loses: k dt (A_old + A_new) / 2, the decay of A's own
    // Crank-Nicolson step.
    for (std::size_t i = 0; i < n; ++i) source_[i] = A.decay * t.A[i];
    if (disperses) {
      crank_nicolson<2>({&A, &water}, {t.A.data(), t.C.data()}, {nullptr, nullptr},
                        {rhs_A_.data(), rhs_C_.data()}, n);
    } else {
      crank_nicolson<1>({&A}, {t.A.data()}, {nullptr}, {rhs_A_.data()}, n);
    }
    for (std::size_t i = 0; i < n; ++i) source_[i] += A.decay * t.A[i];
    crank_nicolson<1>({&water}, {t.B.data()}, {source_.data()}, {rhs_B_.data()}, n);
  }
}

StepFlows TransportOperator::advect_all(LayerTracers& t, double Q, double dt, const Inlet& inlet) {
  const FaceAmounts a = advect(t.A, retardation_, Q, dt, inlet.A);
  const FaceAmounts b = advect(t.B, 1.0, Q, dt, 0.0);
  const FaceAmounts c = advect(t.C, 1.0, Q, dt, inlet.C);
  StepFlows f;
  if (Q > 0) {
    f.injected_A = a.well;
    f.injected_C = c.well;
  } else {
    f.produced_A = -a.well;
    f.produced_B = -b.well;
    f.produced_C = -c.well;
  }
  f.outer_A = a.outer;
  f.outer_B = b.outer;
  f.outer_C = c.outer;
  f.well_A = a.well_concentration;
  f.well_B = b.well_concentration;
  f.well_C = c.well_concentration;
  return f;
}

TransportOperator::FaceAmounts TransportOperator::advect(std::vector<double>& c, double s, double Q,
                                                         double dt, double inlet) {
  const std::size_t n = c.size();
  const double nu = std::abs(Q) * dt / (s * grid_.dv);  // this tracer's Courant number
  const double half = 0.5 * (1 - nu);
  // flux_[j]: the concentration carried across face j (between cells j - 1
  // and j), from its upwind cell, the one beyond it and the downwind cell.
  const auto face = [&](double upup, double up, double down) {
    return up + half * limited(up - upup, down - up);
  };
  if (n < 2) {
    flux_[0] = Q > 0 ? inlet : c[0];
    flux_[n] = Q > 0 ? c[0] : 0.0;
  } else if (Q > 0) {
    flux_[0] = inlet;
    flux_[1] = face(inlet, c[0], c[1]);
    for (std::size_t j = 2; j < n; ++j) flux_[j] = face(c[j - 2], c[j - 1], c[j]);
    flux_[n] = face(c[n - 2], c[n - 1], extrapolated(c[n - 1], c[n - 2]));
  } else {
    flux_[n] = 0;  // clean water enters at the outer face
    flux_[n - 1] = face(0.0, c[n - 1], c[n - 2]);
    for (std::size_t j = 1; j + 1 < n; ++j) flux_[j] = face(c[j + 1], c[j], c[j - 1]);
    flux_[0] = face(c[1], c[0], extrapolated(c[0], c[1]));
  }
  const double courant = Q * dt / (s * grid_.dv);
  for (std::size_t i = 0; i < n; ++i) c[i] -= courant * (flux_[i + 1] - flux_[i]);
  return {Q * dt * flux_[0], Q * dt * flux_[n], flux_[0]};
}

}  // namespace swctt
