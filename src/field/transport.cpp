#include "field/transport.h"

#include <cmath>
#include <numeric>

namespace swctt {

namespace {

// The van Leer limited slope from the upwind and the local difference.
double limited(double upwind, double local) {
  const double product = upwind * local;
  return product > 0 ? 2 * product / (upwind + local) : 0;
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
  for (std::vector<double>* v : {&diffusion_, &flux_}) v->assign(n + 1, 0.0);
  for (std::vector<double>* v : {&lower_, &diagonal_, &upper_, &rhs_, &old_A_}) v->assign(n, 0.0);
}

LayerTracers TransportOperator::empty_layer() const {
  const auto n = static_cast<std::size_t>(grid_.cells);
  return {std::vector<double>(n, 0.0), std::vector<double>(n, 0.0), std::vector<double>(n, 0.0)};
}

StepFlows TransportOperator::flow_step(LayerTracers& t, double Q, double dt, const Inlet& inlet) {
  disperse(t, Q, dt / 2);
  const FaceAmounts a = advect(t.A, retardation_, Q, dt, inlet.A);
  const FaceAmounts b = advect(t.B, 1.0, Q, dt, 0.0);
  const FaceAmounts c = advect(t.C, 1.0, Q, dt, inlet.C);
  disperse(t, Q, dt / 2);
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

void TransportOperator::disperse(LayerTracers& t, double Q, double dt) {
  const auto n = static_cast<std::size_t>(grid_.cells);
  // K dt / dv^2 at the inner faces; no dispersive flux crosses the well face
  // or the outer face.
  const double scale = dispersivity_ * std::abs(Q) * geometry_.G * dt / (grid_.dv * grid_.dv);
  for (std::size_t j = 1; j < n; ++j) diffusion_[j] = scale * face_radius_[j];
  if (scale == 0 && RATEK_ == 0) return;
  old_A_ = t.A;
  solve_dispersion(t.A, retardation_, RATEK_, dt, {});
  // B gains what A loses, at the same Crank-Nicolson mean of A.
  for (std::size_t i = 0; i < n; ++i) old_A_[i] = RATEK_ * dt * 0.5 * (old_A_[i] + t.A[i]);
  solve_dispersion(t.B, 1.0, 0.0, dt, old_A_);
  if (scale != 0) solve_dispersion(t.C, 1.0, 0.0, dt, {});
}

void TransportOperator::solve_dispersion(std::vector<double>& c, double s, double k, double dt,
                                         const std::vector<double>& source) {
  const std::size_t n = c.size();
  const double decay = 0.5 * k * dt;
  for (std::size_t i = 0; i < n; ++i) {
    const double left = 0.5 * diffusion_[i], right = 0.5 * diffusion_[i + 1];
    lower_[i] = -left;
    upper_[i] = -right;
    diagonal_[i] = s + decay + left + right;
    rhs_[i] = (s - decay - left - right) * c[i];
    if (i > 0) rhs_[i] += left * c[i - 1];
    if (i + 1 < n) rhs_[i] += right * c[i + 1];
    if (!source.empty()) rhs_[i] += source[i];
  }
  // Thomas algorithm: the matrix is diagonally dominant.
  for (std::size_t i = 1; i < n; ++i) {
    const double m = lower_[i] / diagonal_[i - 1];
    diagonal_[i] -= m * upper_[i - 1];
    rhs_[i] -= m * rhs_[i - 1];
  }
  c[n - 1] = rhs_[n - 1] / diagonal_[n - 1];
  for (std::size_t i = n - 1; i-- > 0;) c[i] = (rhs_[i] - upper_[i] * c[i + 1]) / diagonal_[i];
}

TransportOperator::FaceAmounts TransportOperator::advect(std::vector<double>& c, double s, double Q,
                                                         double dt, double inlet) {
  const std::size_t n = c.size();
  const double nu = std::abs(Q) * dt / (s * grid_.dv);  // this tracer's Courant number
  const double half = 0.5 * (1 - nu);
  // flux_[j]: the concentration carried across face j (between cells j - 1 and j).
  if (Q > 0) {
    flux_[0] = inlet;
    for (std::size_t j = 1; j <= n; ++j) {
      const double up = c[j - 1];
      const double down = j < n ? c[j] : extrapolated(c[n - 1], n > 1 ? c[n - 2] : c[n - 1]);
      const double upup = j >= 2 ? c[j - 2] : inlet;
      flux_[j] = up + half * limited(up - upup, down - up);
    }
  } else {
    flux_[n] = 0;  // clean water enters at the outer face
    for (std::size_t j = n; j-- > 0;) {
      const double up = c[j];
      const double down = j > 0 ? c[j - 1] : extrapolated(c[0], n > 1 ? c[1] : c[0]);
      const double upup = j + 1 < n ? c[j + 1] : 0.0;
      flux_[j] = up + half * limited(up - upup, down - up);
    }
  }
  const double courant = Q * dt / (s * grid_.dv);
  for (std::size_t i = 0; i < n; ++i) c[i] -= courant * (flux_[i + 1] - flux_[i]);
  return {Q * dt * flux_[0], Q * dt * flux_[n], flux_[0]};
}

}  // namespace swctt
