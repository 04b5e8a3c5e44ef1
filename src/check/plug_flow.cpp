#include "check/plug_flow.h"

#include <array>
#include <cmath>
#include <limits>

namespace swctt {

namespace {

constexpr int kNodes = 24;

// Gauss-Legendre nodes and weights on [-1, 1]: the roots of P_24 by Newton's
// method from the usual cosine guesses.
struct GaussLegendre {
  std::array<double, kNodes> x{}, w{};

  GaussLegendre() {
    for (int i = 0; i < kNodes; ++i) {
      double z = std::cos(M_PI * (i + 0.75) / (kNodes + 0.5));
      double derivative = 1;
      for (int iteration = 0; iteration < 100; ++iteration) {
        double p0 = 1, p1 = z;
        for (int k = 2; k <= kNodes; ++k) {
          const double p2 = ((2 * k - 1) * z * p1 - (k - 1) * p0) / k;
          p0 = p1;
          p1 = p2;
        }
        derivative = kNodes * (z * p1 - p0) / (z * z - 1);
        const double step = p1 / derivative;
        z -= step;
        if (std::fabs(step) < 1e-16) break;
      }
      x[i] = z;
      w[i] = 2 / ((1 - z * z) * derivative * derivative);
    }
  }
};

// The integral of f over [a, b] (0 when b <= a).
template <class F>
double integrate(double a, double b, const F& f) {
  static const GaussLegendre rule;
  if (!(b > a)) return 0;
  const double half = (b - a) / 2, middle = (a + b) / 2;
  double sum = 0;
  for (int i = 0; i < kNodes; ++i) sum += rule.w[i] * f(middle + half * rule.x[i]);
  return sum * half;
}

// The mean of f over the slug's injection times u in [0, TINJ]; its value at
// u = 0 for a slug of no length.
template <class F>
double over_slug(double TINJ, const F& f) {
  return TINJ > 0 ? integrate(0, TINJ, f) / TINJ : f(0.0);
}

// The integral of e^(-mu t) over [0, T], T for mu = 0.
double decayed_time(double mu, double T) { return mu > 0 ? -std::expm1(-mu * T) / mu : T; }

}  // namespace

double slug_flow_time(const PlugFlowTest& t) {
  return (t.TFLOW - t.TINJ / 2) * (1 + t.QINJ / t.QPROD);
}

double plug_flow_beta(const PlugFlowTest& t) {
  if (!(t.QINJ > 0) || !(t.QPROD > 0) || !(1 + t.BETA > 0)) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  const double retardation = 1 + t.BETA;
  const double mu = t.RATEK / retardation;
  const double tf = t.TFLOW, T = t.TSOAK;
  // The element injected at u: the volume it is pushed in by, and the time
  // it takes to come back.
  const auto W = [&](double u) { return t.QINJ * (tf - u); };
  const auto t_out = [&](double u) { return W(u) / t.QPROD; };

  // A: each element comes back at its volume W, weighted by the ester left
  // of it (the factor e^(-mu T) common to all is left out).
  const auto a_weight = [&](double u) { return std::exp(-mu * (tf - u + t_out(u))); };
  const double a0 = over_slug(t.TINJ, a_weight);
  const double a1 = over_slug(t.TINJ, [&](double u) { return W(u) * a_weight(u); });

  // B made by the element at each time, with the volume V at which it comes
  // back: injection, soak (V constant), production.
  const auto b_sums = [&](double u, bool moment) {
    const double t_in = tf - u;
    const auto decay = [&](double elapsed) { return std::exp(-mu * elapsed); };
    double sum = integrate(0, t_in, [&](double tau) {
      const double V = t.QINJ * tau / retardation + t.QINJ * (t_in - tau);
      return decay(tau) * (moment ? V : 1.0);
    });
    sum += decay(t_in) * decayed_time(mu, T) * (moment ? W(u) / retardation : 1.0);
    sum += integrate(0, t_out(u), [&](double tau) {
      const double V = W(u) / retardation + t.QPROD * tau * t.BETA / retardation;
      return decay(t_in + T + tau) * (moment ? V : 1.0);
    });
    return sum;
  };
  const double b0 = over_slug(t.TINJ, [&](double u) { return b_sums(u, false); });
  const double b_moment = over_slug(t.TINJ, [&](double u) { return b_sums(u, true); });
  return (a1 / a0) / (b_moment / b0) - 1;
}

double thin_slug_beta(double beta, double T, double s) {
  return beta * (T + s / 2) / (T + (1 + beta / 2) * s);
}

}  // namespace swctt
