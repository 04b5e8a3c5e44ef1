#include "output/chart_axis.h"

#include "output/number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace swctt {

namespace {

// The smallest 1, 2 or 5 times a power of ten that is at least `raw` (> 0).
double step_at_least(double raw) {
  const double decade = std::pow(10.0, std::floor(std::log10(raw)));
  for (double factor : {1.0, 2.0, 5.0, 10.0}) {
    // A hair of slack so that a span of exactly 8 steps is not pushed up a size.
    if (factor * decade >= raw * (1 - 1e-9)) return factor * decade;
  }
  return 10 * decade;
}

}  // namespace

std::vector<double> AxisScale::ticks() const {
  std::vector<double> values;
  if (log) {
    const long first = std::lround(std::log10(lo));
    const long last = std::lround(std::log10(hi));
    const long decades = last - first;
    // 1-2-5 within a decade for up to three decades, every decade up to
    // eight, every other decade beyond.
    const long stride = decades > 8 ? 2 : 1;
    for (long k = first; k <= last; k += stride) {
      const double power = std::pow(10.0, static_cast<double>(k));
      values.push_back(power);
      if (decades <= 3 && k < last) {
        values.push_back(2 * power);
        values.push_back(5 * power);
      }
    }
    return values;
  }
  // The first multiple of the step at or above lo: lo itself on a nice axis.
  double first = std::ceil(lo / step - 1e-9) * step;
  if (std::fabs(first - lo) < step * 1e-9) first = lo;
  const long count = std::lround(std::floor((hi - first) / step + 1e-9));
  for (long i = 0; i <= count; ++i) {
    double v = first + static_cast<double>(i) * step;
    if (std::fabs(v) < step * 1e-9) v = 0;  // no "-0" from rounding
    values.push_back(v);
  }
  return values;
}

std::string AxisScale::label(double value) const {
  if (log) {
    // Powers of ten between 0.001 and 10^6 in full, others with an exponent.
    if (value >= 1e-3 && value < 1e6) return significant_text(value, 3);
    return significant_text(value, 1);
  }
  if (std::fabs(value) < step * 1e-9) value = 0;
  const double magnitude = std::max(std::fabs(lo), std::fabs(hi));
  if (step >= 1e-4 && magnitude < 1e7) {
    const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
    std::array<char, 64> buffer{};
    const auto r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                 std::chars_format::fixed, decimals);
    return std::string(buffer.data(), r.ptr);
  }
  // Very small or very large values: a short exponent form.
  return significant_text(value, 4);
}

double AxisScale::fraction(double value) const {
  if (log) {
    if (!(value > 0)) return std::numeric_limits<double>::quiet_NaN();
    return (std::log10(value) - std::log10(lo)) / (std::log10(hi) - std::log10(lo));
  }
  return (value - lo) / (hi - lo);
}

AxisScale nice_log_axis(double min, double max) {
  AxisScale axis;
  axis.log = true;
  if (!(min > 0) || !(max >= min) || !std::isfinite(max)) {
    axis.lo = 0.1;
    axis.hi = 1;
    return axis;
  }
  // A hair of slack so that a value of exactly a power of ten is its own end.
  double first = std::floor(std::log10(min) + 1e-9);
  double last = std::ceil(std::log10(max) - 1e-9);
  if (last <= first) last = first + 1;
  axis.lo = std::pow(10.0, first);
  axis.hi = std::pow(10.0, last);
  return axis;
}

AxisScale exact_axis(double min, double max, int max_intervals) {
  if (!std::isfinite(min) || !std::isfinite(max) || !(min < max))
    return nice_axis(min, max, false, max_intervals);
  AxisScale axis;
  axis.lo = min;
  axis.hi = max;
  axis.step = step_at_least((max - min) / std::max(1, max_intervals));
  return axis;
}

AxisScale nice_axis(double min, double max, bool include_zero, int max_intervals) {
  if (!std::isfinite(min) || !std::isfinite(max) || min > max) {
    min = 0;
    max = 1;
  }
  if (include_zero) {
    min = std::min(min, 0.0);
    max = std::max(max, 0.0);
  }
  if (min == max) {
    // A single value (0 only when zero is included): an axis around it.
    if (min == 0) {
      max = 1;
    } else {
      const double half = std::fabs(min) / 2;
      min -= half;
      max += half;
    }
  }
  AxisScale axis;
  axis.step = step_at_least((max - min) / std::max(1, max_intervals));
  axis.lo = std::floor(min / axis.step + 1e-9) * axis.step;
  axis.hi = std::ceil(max / axis.step - 1e-9) * axis.step;
  if (axis.hi <= axis.lo) axis.hi = axis.lo + axis.step;
  // Rounding outward can add an interval; widen the step if it went over.
  while ((axis.hi - axis.lo) / axis.step > max_intervals + 1e-9) {
    axis.step = step_at_least(axis.step * 1.5);
    axis.lo = std::floor(min / axis.step + 1e-9) * axis.step;
    axis.hi = std::ceil(max / axis.step - 1e-9) * axis.step;
  }
  return axis;
}

}  // namespace swctt
