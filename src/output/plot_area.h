#pragma once

#include "output/chart_axis.h"

namespace swctt {

/// A plot area on the page and its two axes: maps data coordinates to page
/// coordinates (y grows downward on the page).
struct PlotArea {
  double left = 0, top = 0, width = 0, height = 0;
  AxisScale x, y;
  double px(double v) const { return left + x.fraction(v) * width; }
  double py(double v) const { return top + height - y.fraction(v) * height; }
};

}  // namespace swctt
