#include "support/drift_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace swctt::test {
namespace {

constexpr double kPi = std::numbers::pi;

// The angular share of the circle |x| = rho at distance at most r from the
// point (d, 0): |rho e - d e_x|^2 = rho^2 + d^2 - 2 rho d cos(theta) <= r^2.
double share_within(double rho, double r, double d) {
  if (r <= 0.0) return 0.0;
  if (d == 0.0 || rho == 0.0) return rho <= r ? 1.0 : 0.0;
  const double c = (rho * rho + d * d - r * r) / (2.0 * rho * d);
  if (c <= -1.0) return 1.0;
  if (c >= 1.0) return 0.0;
  return std::acos(c) / kPi;
}

// The area of the lens shared by the discs of radii a (at the origin) and
// b (at distance d).
double lens_area(double a, double b, double d) {
  if (a <= 0.0 || b <= 0.0) return 0.0;
  if (d >= a + b) return 0.0;
  if (d <= std::abs(a - b)) return kPi * std::min(a, b) * std::min(a, b);
  const double alpha = std::acos(std::clamp((d * d + a * a - b * b) / (2.0 * d * a), -1.0, 1.0));
  const double beta = std::acos(std::clamp((d * d + b * b - a * a) / (2.0 * d * b), -1.0, 1.0));
  const double kite =
      0.5 * std::sqrt(std::max(0.0, (-d + a + b) * (d + a - b) * (d - a + b) * (d + a + b)));
  return a * a * alpha + b * b * beta - kite;
}

}  // namespace

double radius_of_water_volume(double volume, double h, double por) {
  return std::sqrt(volume / (kPi * h * por));
}

double share_of_circle_in_bank(double rho, const ShiftedBank& bank) {
  return share_within(rho, bank.r_outer, bank.shift) - share_within(rho, bank.r_inner, bank.shift);
}

double area_of_disc_in_bank(double rho, const ShiftedBank& bank) {
  return lens_area(rho, bank.r_outer, bank.shift) - lens_area(rho, bank.r_inner, bank.shift);
}

double recovery_within(double rho, const ShiftedBank& bank) {
  const double bank_area = kPi * (bank.r_outer * bank.r_outer - bank.r_inner * bank.r_inner);
  return area_of_disc_in_bank(rho, bank) / bank_area;
}

}  // namespace swctt::test
