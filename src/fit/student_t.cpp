#include "fit/student_t.h"

#include <cmath>

namespace swctt {

namespace {

// Continued fraction of the regularised incomplete beta function, by the
// modified Lentz method; converges fast for x < (a + 1) / (a + b + 2).
double beta_fraction(double a, double b, double x) {
  constexpr double kTiny = 1e-300;
  double c = 1;
  double d = 1 - (a + b) * x / (a + 1);
  if (std::abs(d) < kTiny) d = kTiny;
  d = 1 / d;
  double h = d;
  for (int m = 1; m <= 500; ++m) {
    const double m2 = 2.0 * m;
    double step = m * (b - m) * x / ((a + m2 - 1) * (a + m2));
    d = 1 + step * d;
    if (std::abs(d) < kTiny) d = kTiny;
    c = 1 + step / c;
    if (std::abs(c) < kTiny) c = kTiny;
    d = 1 / d;
    h *= d * c;
    step = -(a + m) * (a + b + m) * x / ((a + m2) * (a + m2 + 1));
    d = 1 + step * d;
    if (std::abs(d) < kTiny) d = kTiny;
    c = 1 + step / c;
    if (std::abs(c) < kTiny) c = kTiny;
    d = 1 / d;
    const double delta = d * c;
    h *= delta;
    if (std::abs(delta - 1) < 1e-15) break;
  }
  return h;
}

// ln |Gamma(x)|. lgamma_r, not std::lgamma, which stores the sign in the
// global signgam: fits from several starts take their intervals side by side.
double log_gamma(double x) {
  int sign = 0;
  return lgamma_r(x, &sign);
}

// I_x(a, b), the regularised incomplete beta function.
double incomplete_beta(double a, double b, double x) {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  const double front = std::exp(log_gamma(a + b) - log_gamma(a) - log_gamma(b) +
                                a * std::log(x) + b * std::log1p(-x));
  if (x < (a + 1) / (a + b + 2)) return front * beta_fraction(a, b, x) / a;
  return 1 - front * beta_fraction(b, a, 1 - x) / b;
}

// P(|T| > t) for t >= 0.
double two_sided_tail(double t, double dof) {
  return incomplete_beta(dof / 2, 0.5, dof / (dof + t * t));
}

}  // namespace

double student_t_quantile(double level, double dof) {
  const double tail = 1 - level;
  // The tail falls as t grows: bisect on [0, hi] once hi is far enough out.
  double lo = 0;
  double hi = 1;
  while (two_sided_tail(hi, dof) > tail) hi *= 2;
  for (int i = 0; i < 200 && hi - lo > 1e-12 * hi; ++i) {
    const double mid = (lo + hi) / 2;
    (two_sided_tail(mid, dof) > tail ? lo : hi) = mid;
  }
  return (lo + hi) / 2;
}

}  // namespace swctt
