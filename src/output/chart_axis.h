#pragma once

#include <string>
#include <vector>

namespace swctt {

/// An axis with readable ticks: a linear axis with ticks on multiples of a
/// 1-2-5 step, or a logarithmic one with ticks at 1, 2 and 5 times the
/// powers of ten (only at the powers when it spans many decades).
struct AxisScale {
  double lo = 0;     ///< lower end of the axis (a tick, but for exact_axis)
  double hi = 1;     ///< upper end of the axis (a tick, but for exact_axis)
  double step = 1;   ///< linear: distance between ticks, 1, 2 or 5 times a power of ten
  bool log = false;  ///< logarithmic: lo and hi are powers of ten

  /// The tick values from lo to hi: the multiples of step between them.
  std::vector<double> ticks() const;
  /// A tick value as text: as many decimals as the step needs, or a short
  /// exponent form for very small or large values.
  std::string label(double value) const;
  /// Where `value` lies, 0 at lo and 1 at hi; not finite for a value a log
  /// axis cannot show (0 or below).
  double fraction(double value) const;
};

/// The linear axis over [min, max] (extended to 0 when `include_zero`) with
/// at most `max_intervals` intervals of the smallest 1-2-5 step that allows
/// it. An empty or non-finite range gives an axis around it (0 to 1 when
/// nothing is known).
AxisScale nice_axis(double min, double max, bool include_zero, int max_intervals = 8);

/// A linear axis from exactly `min` to exactly `max` (min < max), with ticks
/// on the multiples of the smallest 1-2-5 step that gives at most
/// `max_intervals` intervals: for a plot that the data fill edge to edge
/// (the cells of a heat map).
AxisScale exact_axis(double min, double max, int max_intervals = 8);

/// The logarithmic axis from the power of ten at or below `min` to the one
/// at or above `max` (both > 0; otherwise 0.1 to 1).
AxisScale nice_log_axis(double min, double max);

}  // namespace swctt
