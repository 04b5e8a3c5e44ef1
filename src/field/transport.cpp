#include "field/transport.h"

#include <algorithm>
#include <cmath>
#include <numeric>

// The cell loops in a version for processors with wider vectors beside the
// plain one; each cell's arithmetic is the same operations in the same order
// (no fused multiply-add), so both give the same bits.
#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define SWCTT_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define SWCTT_WIDE_VECTORS
#endif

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

// A concentration below this share of the largest that entered is too small
// to be worth moving; and how many cells past the last one that is not the
// windows reach (Crank-Nicolson's tail beyond them is smaller still).
constexpr double kNegligibleShare = 1e-12;
constexpr std::size_t kWindowMargin = 4;

// One past the last of the first `from` cells where `x` or `y` exceeds
// `limit`; 0 when none does.
std::size_t reach(const std::vector<double>& x, const std::vector<double>* y, std::size_t from,
                  double limit) {
  for (std::size_t i = from; i-- > 0;) {
    if (std::abs(x[i]) > limit || (y != nullptr && std::abs((*y)[i]) > limit)) return i + 1;
  }
  return 0;
}

// The window that reaches `kWindowMargin` cells past `reached` on `n` cells.
std::size_t widened(std::size_t reached, std::size_t n) {
  return reached == 0 ? 0 : std::min(n, reached + kWindowMargin);
}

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
  for (std::vector<double>* v : {&system.left, &system.right, &system.keep, &system.factor,
                                 &system.pivot, &system.lifted, &system.last_pivot}) {
    v->assign(n, 0.0);
  }
  for (std::size_t i = 0; i < n; ++i) {
    system.left[i] = i > 0 ? scale * face_radius_[i] : 0.0;
    system.right[i] = i + 1 < n ? scale * face_radius_[i + 1] : 0.0;
    system.keep[i] = s - decay - system.left[i] - system.right[i];
  }
  // Thomas elimination of the diagonally dominant matrix, once; a row that
  // ends a shorter system lacks its outer face's term.
  double diagonal = s + decay + system.left[0] + system.right[0];
  system.pivot[0] = 1 / diagonal;
  system.last_pivot[0] = 1 / (diagonal - system.right[0]);
  for (std::size_t i = 1; i < n; ++i) {
    system.factor[i] = -system.left[i] * system.pivot[i - 1];
    diagonal =
        s + decay + system.left[i] + system.right[i] + system.factor[i] * system.right[i - 1];
    system.pivot[i] = 1 / diagonal;
    system.last_pivot[i] = 1 / (diagonal - system.right[i]);
  }
  for (std::size_t i = 0; i + 1 < n; ++i) system.lifted[i] = system.right[i] * system.pivot[i];
}

namespace {

// The right-hand side of a Crank-Nicolson step of `m` on the first `cells`
// cells of `c`, into `r`; the last of them without its outer face's term.
SWCTT_WIDE_VECTORS void right_hand_side(const DispersionSystem& m, const double* c,
                                        std::size_t cells, double* r) {
  if (cells == 0) return;
  if (cells == 1) {
    r[0] = (m.keep[0] + m.right[0]) * c[0];
    return;
  }
  r[0] = m.keep[0] * c[0] + m.right[0] * c[1];
  for (std::size_t i = 1; i + 1 < cells; ++i) {
    r[i] = m.left[i] * c[i - 1] + m.keep[i] * c[i] + m.right[i] * c[i + 1];
  }
  const std::size_t last = cells - 1;
  r[last] = m.left[last] * c[last - 1] + (m.keep[last] + m.right[last]) * c[last];
}

}  // namespace

void TransportOperator::start_windows(std::span<LayerTracers> sets, const Inlet& inlet) {
  ester_scale_ = std::max(ester_scale_, inlet.A);
  cover_scale_ = std::max(cover_scale_, inlet.C);
  const std::size_t n = static_cast<std::size_t>(grid_.cells);
  windows_.resize(sets.size());
  flows_.resize(sets.size());
  for (std::size_t j = 0; j < sets.size(); ++j) {
    const LayerTracers& t = sets[j];
    windows_[j] = {widened(reach(t.A, &t.B, n, kNegligibleShare * ester_scale_), n),
                   widened(reach(t.C, nullptr, n, kNegligibleShare * cover_scale_), n)};
  }
}

void TransportOperator::narrow(const LayerTracers& t, Window& w) const {
  // Only the cell just past a window can have gained anything since.
  const std::size_t n = static_cast<std::size_t>(grid_.cells);
  w.ester = widened(reach(t.A, &t.B, std::min(n, w.ester + 1), kNegligibleShare * ester_scale_), n);
  w.cover =
      widened(reach(t.C, nullptr, std::min(n, w.cover + 1), kNegligibleShare * cover_scale_), n);
}

void TransportOperator::disperse(std::span<LayerTracers> sets, const DispersionSystem& A,
                                 const DispersionSystem& water) {
  const std::size_t n = static_cast<std::size_t>(grid_.cells);
  const bool disperses = dispersivity_ > 0;
  if (!disperses && RATEK_ == 0) return;
  for (std::vector<double>* v : {&rhs_A_, &rhs_B_, &rhs_C_}) v->resize(n);
  double* const yA = rhs_A_.data();
  double* const yW = rhs_B_.data();
  double* const yC = rhs_C_.data();
  // B's system is the water's, with A's new level in its source. With
  // W = B + mu A, mu (s - 1 + decay) = decay, A's new level drops out:
  //   (1 - L) W' = (1 + L) B + decay A + mu (s - decay + L) A,
  // so the sweeps of A, W and C are independent and run side by side (each
  // one's steps wait on its last); then B = W - mu A.
  const double spare = retardation_ - 1 + A.decay;
  const double mu = spare > 0 ? A.decay / spare : 0.0;
  for (std::size_t j = 0; j < sets.size(); ++j) {
    LayerTracers& t = sets[j];
    const std::size_t ester = windows_[j].ester;
    const std::size_t cover = disperses ? windows_[j].cover : 0;
    const std::size_t top = std::max(ester, cover);
    double* const a = t.A.data();
    double* const b = t.B.data();
    double* const c = t.C.data();
    // The right-hand sides first, cell by cell; then the sweeps, whose
    // steps each wait on the last.
    right_hand_side(A, a, ester, yA);
    right_hand_side(water, b, ester, yW);
    for (std::size_t i = 0; i < ester; ++i) yW[i] += A.decay * a[i] + mu * yA[i];
    right_hand_side(water, c, cover, yC);
    // Each sweep's last value stays in a register: the next step waits on it.
    const double* const fA = A.factor.data();
    const double* const fW = water.factor.data();
    const double* const pA = A.pivot.data();
    const double* const pW = water.pivot.data();
    const double* const lA = A.lifted.data();
    const double* const lW = water.lifted.data();
    double eA = 0, eW = 0, eC = 0;  // the last row eliminated of each
    for (std::size_t i = 0; i + 1 < top; ++i) {
      if (i + 1 < ester) {
        eA = yA[i] - fA[i] * eA;
        eW = yW[i] - fW[i] * eW;
        yA[i] = eA * pA[i];
        yW[i] = eW * pW[i];
      }
      if (i + 1 < cover) {
        eC = yC[i] - fW[i] * eC;
        yC[i] = eC * pW[i];
      }
    }
    if (ester > 0) {
      const std::size_t last = ester - 1;
      yA[last] = (yA[last] - fA[last] * eA) * A.last_pivot[last];
      yW[last] = (yW[last] - fW[last] * eW) * water.last_pivot[last];
    }
    if (cover > 0) {
      const std::size_t last = cover - 1;
      yC[last] = (yC[last] - fW[last] * eC) * water.last_pivot[last];
    }
    // The back substitutions (a last row's outer term is zero).
    double nA = 0, nW = 0, nC = 0;
    for (std::size_t i = top; i-- > 0;) {
      if (i < ester) {
        nA = yA[i] + lA[i] * nA;
        nW = yW[i] + lW[i] * nW;
        yA[i] = nA;
        yW[i] = nW;
      }
      if (i < cover) {
        nC = yC[i] + lW[i] * nC;
        yC[i] = nC;
      }
    }
    for (std::size_t i = 0; i < ester; ++i) {
      a[i] = yA[i];
      b[i] = yW[i] - mu * yA[i];
    }
    std::copy(yC, yC + cover, c);
  }
}

StepFlows TransportOperator::advect_all(LayerTracers& t, Window& w, double Q, double dt,
                                        const Inlet& inlet) {
  // What enters at the well needs cells to enter; a tracer with no cells
  // worth moving has nothing to move.
  const std::size_t n = static_cast<std::size_t>(grid_.cells);
  if (Q > 0 && inlet.A != 0) w.ester = std::max(w.ester, std::min(n, kWindowMargin));
  if (Q > 0 && inlet.C != 0) w.cover = std::max(w.cover, std::min(n, kWindowMargin));
  const auto moved = [&](std::vector<double>& tracer, std::size_t cells, double s,
                         double entering) {
    return cells > 0 ? advect(tracer, cells, s, Q, dt, Q > 0 ? entering : 0.0) : FaceAmounts{};
  };
  const FaceAmounts a = moved(t.A, w.ester, retardation_, inlet.A);
  const FaceAmounts b = moved(t.B, w.ester, 1.0, 0.0);
  const FaceAmounts c = moved(t.C, w.cover, 1.0, inlet.C);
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

namespace {

// One tracer's step of flux-limited Lax-Wendroff on its first `n` of `size`
// cells at the Courant number `courant` (signed: positive flowing out),
// with `inlet` entering at the well when flowing out; `flux[j]` becomes the
// concentration carried across face j (between cells j - 1 and j), from its
// upwind cell, the one beyond it and the downwind cell. Flowing out, what
// crosses face n enters cell n (or leaves the grid); flowing in, nothing
// beyond it moves, so only clean water crosses it.
SWCTT_WIDE_VECTORS void advect_cells(double* c, std::size_t n, std::size_t size, double courant,
                                     double inlet, double* flux) {
  const bool inside = n < size;
  const double half = 0.5 * (1 - std::abs(courant));
  const auto face = [&](double upup, double up, double down) {
    return up + half * limited(up - upup, down - up);
  };
  if (n < 2) {
    flux[0] = courant > 0 ? inlet : c[0];
    flux[n] = courant > 0 ? c[0] : 0.0;
  } else if (courant > 0) {
    flux[0] = inlet;
    flux[1] = face(inlet, c[0], c[1]);
    for (std::size_t j = 2; j < n; ++j) flux[j] = face(c[j - 2], c[j - 1], c[j]);
    flux[n] = face(c[n - 2], c[n - 1], inside ? c[n] : extrapolated(c[n - 1], c[n - 2]));
  } else {
    flux[n] = 0;  // clean water enters at the outer face
    flux[n - 1] = face(0.0, c[n - 1], c[n - 2]);
    for (std::size_t j = 1; j + 1 < n; ++j) flux[j] = face(c[j + 1], c[j], c[j - 1]);
    flux[0] = face(c[1], c[0], extrapolated(c[0], c[1]));
  }
  for (std::size_t i = 0; i < n; ++i) c[i] -= courant * (flux[i + 1] - flux[i]);
  if (inside) c[n] += courant * flux[n];
}

}  // namespace

TransportOperator::FaceAmounts TransportOperator::advect(std::vector<double>& c, std::size_t cells,
                                                         double s, double Q, double dt,
                                                         double inlet) {
  advect_cells(c.data(), cells, c.size(), Q * dt / (s * grid_.dv), inlet, flux_.data());
  const double outer = cells < c.size() ? 0.0 : Q * dt * flux_[cells];
  return {Q * dt * flux_[0], outer, flux_[0]};
}

}  // namespace swctt
