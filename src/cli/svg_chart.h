#pragma once

#include <string>
#include <utility>
#include <vector>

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

/// One chart: axes with ticks and units, series, markers, legend, caption.
struct Chart {
  std::string title;
  std::string x_label;  ///< with its unit, e.g. "cumulative produced volume (bbl)"
  std::string y_label;
  std::vector<ChartSeries> series;
  std::vector<ChartMarker> markers;
  std::vector<std::string> caption;  ///< lines under the chart
};

/// A self-contained, well-formed SVG document with the charts stacked top to
/// bottom. Non-finite points are left out.
std::string render_svg(const std::vector<Chart>& charts);

}  // namespace swctt
