#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "output/heat_map.h"

namespace swctt {

/// How a series is drawn.
enum class SeriesStyle { kLine, kDashed, kMarkers };

/// One curve or set of points of a chart, in data coordinates.
struct ChartSeries {
  std::string label;  ///< shown in the legend; empty: not in the legend
  std::string color;  ///< SVG colour, e.g. "#1f77b4"
  SeriesStyle style = SeriesStyle::kLine;
  std::vector<std::pair<double, double>> points;  ///< (x, y), x increasing for lines
};

/// A vertical marker line at x, labelled (e.g. a mean produced volume).
struct ChartMarker {
  double x = 0;
  std::string label;
  std::string color;
};

/// A small second plot in the lower right of a chart's plot area, e.g. a
/// response's tail on a log scale where the chart's own scale makes it too
/// small to see. Its series are drawn as the chart's are, without a legend.
struct ChartInset {
  std::string title;
  std::vector<ChartSeries> series;
  double x_min = 0, x_max = 1;  ///< the stretch of x shown; the y axis fits the points in it
  bool log_y = true;            ///< a logarithmic y axis (points at or below 0 are left out)
};

/// One chart: axes with ticks and units, series, markers, legend, caption.
struct Chart {
  std::string title;
  std::string x_label;  ///< with its unit, e.g. "cumulative produced volume (bbl)"
  std::string y_label;
  std::vector<ChartSeries> series;
  std::vector<ChartMarker> markers;
  std::vector<std::string> caption;  ///< lines under the chart
  bool include_zero = true;          ///< linear axes reach 0 even when the data do not
  bool log_y = false;                ///< a logarithmic y axis (points at or below 0 are left out)
  std::optional<ChartInset> inset;
  /// Coloured cells under the series, with a colour bar right of the plot
  /// (the plot is narrower by its width); the axes span the cells.
  std::optional<HeatMap> heat_map;
  double plot_height = 0;  ///< of the plot area; 0: the default
  bool legend = true;      ///< the legend box in the plot (off: the caption says it)
  /// Drawn right under the chart before it, as its lower panel (residuals
  /// under a fit): no gap and no separating line.
  bool joined = false;
};

/// A self-contained, well-formed SVG document with the charts stacked top to
/// bottom. Non-finite points are left out; a line through a single point
/// shows as that point; a chart without series or heat map is its title and
/// caption.
std::string render_svg(const std::vector<Chart>& charts);

/// The same charts in a grid of `columns` columns, row by row, each in a
/// cell of a column's width: a compact sheet of small charts.
std::string render_svg_grid(const std::vector<Chart>& charts, std::size_t columns);

/// The document above drawn chart by chart, so that it need not be held
/// whole: add() gives each chart's elements in turn; head(), known only once
/// every chart is in (it holds the total height), goes before them and
/// tail() after them. Together they are the text render_svg() gives.
class ChartStack {
 public:
  std::string add(const Chart& chart);
  std::string head() const;
  static std::string tail();

 private:
  std::size_t count_ = 0;
  double y_ = 0;              ///< the top of the next chart
  double charts_height_ = 0;  ///< the charts' heights, summed in order
};

}  // namespace swctt
