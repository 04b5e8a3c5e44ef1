#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "output/chart_axis.h"
#include "output/plot_area.h"
#include "output/svg_document.h"

namespace swctt {

/// A field of values over a regular grid of two variables, drawn as
/// coloured cells in a chart's plot area, under its series, with a colour
/// bar beside it.
struct HeatMap {
  std::vector<double> x, y;  ///< the cells' centres, increasing
  /// x.size() x y.size() values, z[i * y.size() + j] at (x[i], y[j]); a value
  /// that is not finite has no colour (a grey cell).
  std::vector<double> z;
  /// Optional, as z: cells drawn faded (outside what is allowed, say).
  std::vector<bool> muted;
  std::optional<std::size_t> marked;  ///< a cell outlined (the best design, say)
  std::string z_label;                ///< the colour bar's title, with its unit
  bool log_z = false;  ///< a logarithmic colour scale (values at or below 0 have no colour)
};

/// The cells' outer edges: the centres' span widened by half a cell on each
/// side (a single centre: a cell of a tenth of its value, or of 1 at 0).
struct HeatExtent {
  double x_min = 0, x_max = 1, y_min = 0, y_max = 1;
};
HeatExtent heat_extent(const HeatMap& map);

/// The colour scale: a readable axis over the finite values of z (a log
/// axis when log_z).
AxisScale heat_scale(const HeatMap& map);

/// The colour of a point of the scale, 0 at its low end and 1 at its high
/// end (clamped; not a number gives grey): a perceptually even ramp from dark
/// blue through green to yellow (viridis), as "#rrggbb".
std::string heat_colour(double fraction);

/// Width the colour bar takes right of a plot area, its labels included.
inline constexpr double kColourBarWidth = 96;

/// Draws the cells in `area`, the marked one outlined.
void draw_heat_cells(SvgDocument& svg, const HeatMap& map, const AxisScale& scale,
                     const PlotArea& area);

/// Draws the colour bar with its ticks and title right of `area`.
void draw_colour_bar(SvgDocument& svg, const HeatMap& map, const AxisScale& scale,
                     const PlotArea& area);

}  // namespace swctt
