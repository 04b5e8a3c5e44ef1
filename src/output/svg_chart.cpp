/*
 * Draws charts as SVG text and joins them into one document, stacked or in a grid. draw_chart
 * gathers the shown points into an Extent, makes a Panel with two axes from it, then paints back
 * to front: heat cells, frame, clipped curves, markers, legend, inset, colour bar, caption. Each
 * chart is drawn from its own origin inside a translated group, and chart_height tells how far to
 * move on for the next, so the two must change together. The page's height is the sum of these, so
 * the head is made last although it stands first.
 */
#include "output/svg_chart.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "output/chart_axis.h"
#include "output/number_text.h"
#include "output/palette.h"
#include "output/svg_document.h"

namespace swctt {

namespace {

// Page geometry, in SVG user units (pixels).
constexpr double kWidth = 820;
constexpr double kLeft = 84;         // left edge of the plot area (room for y tick labels)
constexpr double kRight = 24;        // space right of the plot area
constexpr double kTitleHeight = 30;  // the title's band
constexpr double kMarkerRow = 14;    // one row of marker labels above the plot
constexpr double kPlotHeight = 330;
constexpr double kBelowPlot = 54;  // x tick labels and the x label
constexpr double kCaptionRow = 17;
constexpr double kChartGap = 26;    // between stacked charts
constexpr double kCharWidth = 6.8;  // rough width of a character at font size 12
// The inset's plot area alone: its white ground adds 52 across and 40 down, 352 by 170 in all.
constexpr double kInsetWidth = 300;
constexpr double kInsetHeight = 130;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Null stands for a solid line, and callers then leave the dash attribute out.
const char* dash_of(SeriesStyle style) { return style == SeriesStyle::kDashed ? "7,4" : nullptr; }

// The one test of whether a point counts, shared by the ranges, the drawing and the inset's
// placing, so that the three agree. Zero and negative values have no place on a log axis.
bool shown(double x, double y, bool log_y) {
  return std::isfinite(x) && std::isfinite(y) && (!log_y || y > 0);
}

/// The range of the points a panel shows.
struct Extent {
  // The bounds start inverted, so the first point added sets all four. While `any` is false they
  // are infinite and describe no range.
  double x_min = kInfinity, x_max = -kInfinity, y_min = kInfinity, y_max = -kInfinity;
  bool any = false;

  void add(double x, double y) {
    any = true;
    x_min = std::min(x_min, x);
    x_max = std::max(x_max, x);
    y_min = std::min(y_min, y);
    y_max = std::max(y_max, y);
  }
};

using Panel = PlotArea;

// A chart without series or cells (nothing to plot) is its title and caption alone.
bool has_plot(const Chart& chart) { return !chart.series.empty() || chart.heat_map.has_value(); }

double plot_height_of(const Chart& chart) {
  return chart.plot_height > 0 ? chart.plot_height : kPlotHeight;
}

// Must match the offsets in draw_chart. With two markers, one caption line and the default plot
// this is 30 + 28 + 10 + 330 + 54 + 25 = 477. The extra 8 belongs to the captions and is there
// even when there are none.
double chart_height(const Chart& chart) {
  const double captions = kCaptionRow * static_cast<double>(chart.caption.size()) + 8;
  if (!has_plot(chart)) return kTitleHeight + 12 + captions;
  return kTitleHeight + kMarkerRow * static_cast<double>(chart.markers.size()) + 10 +
         plot_height_of(chart) + kBelowPlot + captions;
}

// A linear axis without points runs from 0 to 1, so that an empty chart still gets a frame. On a
// log axis `include_zero` has no effect.
AxisScale y_axis(const Extent& e, bool log_y, bool include_zero) {
  if (log_y) return nice_log_axis(e.y_min, e.y_max);
  return e.any ? nice_axis(e.y_min, e.y_max, include_zero) : nice_axis(0, 1, true);
}

void draw_frame(SvgDocument& svg, const Panel& p, double font_size, bool grid) {
  const double bottom = p.top + p.height;
  const std::string size = fixed_text(font_size, 2);
  for (double t : p.x.ticks()) {
    const double x = p.px(t);
    if (grid) svg.line(x, p.top, x, bottom, {{"stroke", palette::kGrid}});
    svg.line(x, bottom, x, bottom + 4, {{"stroke", "#000"}});
    svg.text(x, bottom + 4 + font_size * 1.1, p.x.label(t),
             {{"text-anchor", "middle"}, {"font-size", size}});
  }
  for (double t : p.y.ticks()) {
    const double y = p.py(t);
    if (grid) svg.line(p.left, y, p.left + p.width, y, {{"stroke", palette::kGrid}});
    svg.line(p.left - 4, y, p.left, y, {{"stroke", "#000"}});
    // Text is placed by its baseline, so a third of the font size brings the label's middle to the
    // tick: 4 pixels at size 12.
    svg.text(p.left - 7, y + font_size / 3, p.y.label(t),
             {{"text-anchor", "end"}, {"font-size", size}});
  }
  // Drawn after the grid so that its black outline covers the ends of the grid lines.
  svg.element("rect", {{"x", fixed_text(p.left, 2)},
                       {"y", fixed_text(p.top, 2)},
                       {"width", fixed_text(p.width, 2)},
                       {"height", fixed_text(p.height, 2)},
                       {"fill", "none"},
                       {"stroke", "#000"}});
}

void draw_series(SvgDocument& svg, const Panel& p, const ChartSeries& s) {
  std::vector<std::pair<double, double>> points;
  for (const auto& [x, y] : s.points) {
    // A point that cannot be shown is dropped, not turned into a gap: the line joins its
    // neighbours directly.
    if (!shown(x, y, p.y.log)) continue;
    points.emplace_back(p.px(x), p.py(y));
  }
  // A line through a single point shows as the point.
  if (s.style == SeriesStyle::kMarkers || points.size() == 1) {
    for (const auto& [x, y] : points) {
      svg.element(
          "circle",
          {{"cx", fixed_text(x, 2)}, {"cy", fixed_text(y, 2)}, {"r", "2.6"}, {"fill", s.color}});
    }
    return;
  }
  if (points.empty()) return;
  std::vector<SvgDocument::Attribute> style{
      {"fill", "none"}, {"stroke", s.color}, {"stroke-width", "1.8"}, {"stroke-linejoin", "round"}};
  if (const char* dash = dash_of(s.style)) style.emplace_back("stroke-dasharray", dash);
  svg.polyline(points, style);
}

// The series of a panel, clipped to its plot area.
void draw_clipped(SvgDocument& svg, const Panel& p, const std::vector<ChartSeries>& series,
                  const std::string& clip) {
  // The rectangle is a definition and is not painted itself. The group below finds it by id, so
  // `clip` must be unique in the finished document.
  svg.open("clipPath", {{"id", clip}});
  svg.element("rect", {{"x", fixed_text(p.left, 2)},
                       {"y", fixed_text(p.top, 2)},
                       {"width", fixed_text(p.width, 2)},
                       {"height", fixed_text(p.height, 2)}});
  svg.close("clipPath");
  svg.open("g", {{"clip-path", "url(#" + clip + ")"}});
  for (const ChartSeries& s : series) draw_series(svg, p, s);
  svg.close("g");
}

void draw_markers(SvgDocument& svg, const Panel& p, const Chart& chart) {
  const std::size_t n = chart.markers.size();
  for (std::size_t j = 0; j < n; ++j) {
    const ChartMarker& m = chart.markers[j];
    // A marker without a finite position is not drawn but keeps its label row, since the plot's
    // top is set from the count of all markers.
    if (!std::isfinite(m.x)) continue;
    const double x = p.px(m.x);
    svg.line(x, p.top, x, p.top + p.height,
             {{"stroke", m.color}, {"stroke-width", "1.3"}, {"stroke-dasharray", "2,3"}});
    // One row per marker above the plot, the first marker on the top row, so
    // that labels of close markers do not overlap.
    const double row_y = p.top - 6 - kMarkerRow * static_cast<double>(n - 1 - j);
    const double half = kCharWidth * static_cast<double>(m.label.size()) / 2;
    // Keeps the whole label over the plot: ten characters give a half width of 34, so on a plot
    // from 84 to 796 the centre stays between 118 and 762.
    const double label_x = std::clamp(x, p.left + half, p.left + p.width - half);
    svg.text(label_x, row_y, m.label, {{"text-anchor", "middle"}, {"fill", m.color}});
  }
}

// The legend in the upper right of the plot area; returns its lower edge.
double draw_legend(SvgDocument& svg, const Panel& p, const Chart& chart) {
  struct Entry {
    std::string label, color;
    SeriesStyle style;
    bool marker;
  };
  std::vector<Entry> entries;
  for (const ChartSeries& s : chart.series) {
    if (!s.label.empty()) entries.push_back({s.label, s.color, s.style, false});
  }
  for (const ChartMarker& m : chart.markers) {
    // Markers that draw_markers skips get no entry either.
    if (!m.label.empty() && std::isfinite(m.x)) {
      entries.push_back({m.label, m.color, SeriesStyle::kLine, true});
    }
  }
  const double y0 = p.top + 10;
  // With no legend drawn, its top is returned as the lower edge, so the inset may move up into the
  // free space.
  if (entries.empty() || !chart.legend) return y0;
  std::size_t longest = 0;
  for (const Entry& e : entries) longest = std::max(longest, e.label.size());
  const double row = 17;
  // 44 covers the 38 up to the text and a margin of 6. The length is in bytes, so a label with
  // multi-byte characters is given more room than its character count asks for.
  const double width = 44 + kCharWidth * static_cast<double>(longest);
  const double height = 8 + row * static_cast<double>(entries.size());
  const double x0 = p.left + p.width - width - 10;
  svg.element("rect", {{"x", fixed_text(x0, 2)},
                       {"y", fixed_text(y0, 2)},
                       {"width", fixed_text(width, 2)},
                       {"height", fixed_text(height, 2)},
                       {"fill", "#fff"},
                       {"fill-opacity", "0.9"},
                       {"stroke", "#999"}});
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    // The middle of row i: the first lies 12.5 below the box's top, the next 17 further down.
    const double y = y0 + 4 + row * (static_cast<double>(i) + 0.5);
    if (e.style == SeriesStyle::kMarkers) {
      svg.element("circle", {{"cx", fixed_text(x0 + 19, 2)},
                             {"cy", fixed_text(y, 2)},
                             {"r", "2.6"},
                             {"fill", e.color}});
    } else {
      std::vector<SvgDocument::Attribute> style{{"stroke", e.color}, {"stroke-width", "1.8"}};
      if (e.marker) {
        style = {{"stroke", e.color}, {"stroke-width", "1.3"}, {"stroke-dasharray", "2,3"}};
      } else if (const char* dash = dash_of(e.style)) {
        style.emplace_back("stroke-dasharray", dash);
      }
      svg.line(x0 + 8, y, x0 + 32, y, style);
    }
    svg.text(x0 + 38, y + 4, e.label, {});
  }
  return y0 + height;
}

// How many of the main plot's points fall inside the box (left, top,
// width, height), in pixels.
std::size_t points_under(const Panel& main, const std::vector<ChartSeries>& series, double left,
                         double top, double width, double height) {
  // Only the points count, not the lines between them, so a long segment that crosses the box adds
  // nothing.
  std::size_t count = 0;
  for (const ChartSeries& s : series) {
    for (const auto& [x, y] : s.points) {
      if (!shown(x, y, main.y.log)) continue;
      const double px = main.px(x), py = main.py(y);
      if (px >= left && px <= left + width && py >= top && py <= top + height) ++count;
    }
  }
  return count;
}

// The inset where it hides the fewest of the main plot's points: in the
// lower right above the bottom strip (where near-zero curves run) and below
// the legend, else in the middle right, the upper left or the lower left.
void draw_inset(SvgDocument& svg, const Panel& main, const ChartInset& inset, double legend_bottom,
                const std::vector<ChartSeries>& main_series, const std::string& clip) {
  Extent e;
  for (const ChartSeries& s : inset.series) {
    for (const auto& [x, y] : s.points) {
      // Only points within the inset's x range set its y range, so a peak elsewhere does not
      // flatten the detail shown.
      if (shown(x, y, inset.log_y) && x >= inset.x_min && x <= inset.x_max) e.add(x, y);
    }
  }
  Panel p;
  p.width = kInsetWidth;
  p.height = kInsetHeight;
  // The ground below reaches 46 left of the plot, 20 above and below it.
  const double right = main.left + main.width - p.width - 10;
  const double left = main.left + 56;
  // The 36 leaves 16 between the legend and the ground, which starts 20 above the plot. On a main
  // plot from 40 to 370 with a legend ending at 109, `low` is max(145, 196) = 196, and the ground
  // then covers 176 to 346.
  const double low = std::max(legend_bottom + 36, main.top + main.height - p.height - 44);
  const double middle = std::max(legend_bottom + 36, main.top + (main.height - p.height) / 2);
  // In order of preference: the comparison below is strict, so of two places that hide equally
  // many points the earlier one wins.
  const double places[][2] = {{right, low}, {right, middle}, {left, main.top + 30}, {left, low}};
  std::size_t best_hidden = std::numeric_limits<std::size_t>::max();
  for (const auto& place : places) {
    // A place whose ground would reach below the main plot is out.
    if (place[1] + p.height + 20 > main.top + main.height) continue;
    const std::size_t hidden =
        points_under(main, main_series, place[0] - 46, place[1] - 20, p.width + 52, p.height + 40);
    if (hidden < best_hidden) {
      best_hidden = hidden;
      p.left = place[0];
      p.top = place[1];
    }
  }
  // No place fits, as on any main plot lower than 180, where even the upper left needs 30 + 130 +
  // 20. The inset then goes to the lower right regardless.
  if (best_hidden == std::numeric_limits<std::size_t>::max()) {
    p.left = right;
    p.top = low;
  }
  p.x = nice_axis(inset.x_min, inset.x_max, false, 4);
  p.y = y_axis(e, inset.log_y, false);
  // A white ground, wide enough for the tick labels, so the main curves do
  // not run through the inset.
  svg.element("rect", {{"x", fixed_text(p.left - 46, 2)},
                       {"y", fixed_text(p.top - 20, 2)},
                       {"width", fixed_text(p.width + 52, 2)},
                       {"height", fixed_text(p.height + 40, 2)},
                       {"fill", "#fff"},
                       {"stroke", "#bbb"}});
  svg.text(p.left + p.width / 2, p.top - 7, inset.title,
           {{"text-anchor", "middle"}, {"font-size", "11"}});
  draw_frame(svg, p, 10, false);
  // The whole series are passed, not just the points within the range, so lines run on to the edge
  // of the inset and are cut there.
  draw_clipped(svg, p, inset.series, clip);
}

void draw_caption(SvgDocument& svg, const Chart& chart, double y) {
  for (const std::string& line : chart.caption) {
    svg.text(kLeft, y, line, {});
    y += kCaptionRow;
  }
}

void draw_chart(SvgDocument& svg, const Chart& chart, std::size_t index, double width) {
  svg.text(width / 2, 20, chart.title,
           {{"text-anchor", "middle"}, {"font-size", "15"}, {"font-weight", "bold"}});
  if (!has_plot(chart)) {
    draw_caption(svg, chart, kTitleHeight + 16);
    return;
  }
  Extent e;
  for (const ChartSeries& s : chart.series) {
    for (const auto& [x, y] : s.points) {
      if (shown(x, y, chart.log_y)) e.add(x, y);
    }
  }
  if (chart.heat_map && !chart.heat_map->z.empty()) {
    const HeatExtent cells = heat_extent(*chart.heat_map);
    // Two opposite corners are enough to take in the whole map.
    e.add(cells.x_min, cells.y_min);
    e.add(cells.x_max, cells.y_max);
  }
  double x_min = e.x_min, x_max = e.x_max;
  // Markers widen the x range through copies and stay out of `e`, so a chart with markers but no
  // points still counts as having no data below.
  for (const ChartMarker& m : chart.markers) {
    if (!std::isfinite(m.x)) continue;
    x_min = std::min(x_min, m.x);
    x_max = std::max(x_max, m.x);
  }
  Panel p;
  p.left = kLeft;
  p.top = kTitleHeight + kMarkerRow * static_cast<double>(chart.markers.size()) + 10;
  // The colour bar's room comes off the plot's width, so a chart with a heat map is as wide
  // overall as one without.
  p.width = width - kLeft - kRight - (chart.heat_map ? kColourBarWidth : 0);
  p.height = plot_height_of(chart);
  p.x = nice_axis(x_min, x_max, chart.include_zero);
  p.y = y_axis(e, chart.log_y, chart.include_zero);
  // Overrides both axes chosen above, whatever the series and markers asked for: parts of curves
  // beyond the cells are clipped.
  if (chart.heat_map && !chart.heat_map->z.empty()) {
    // The cells fill the plot edge to edge.
    const HeatExtent cells = heat_extent(*chart.heat_map);
    p.x = exact_axis(cells.x_min, cells.x_max);
    p.y = exact_axis(cells.y_min, cells.y_max);
  }

  // Tells this chart's clip paths from those of the others in the document: index 0 gives
  // "plot-area-1" and "inset-area-1".
  const std::string id = std::to_string(index + 1);
  std::optional<AxisScale> colours;
  if (chart.heat_map) {
    colours = heat_scale(*chart.heat_map);
    // Painted before the frame, or the cells would cover its outline.
    draw_heat_cells(svg, *chart.heat_map, *colours, p);
  }
  // Grid lines would cross the cells.
  draw_frame(svg, p, 12, !chart.heat_map);
  const double bottom = p.top + p.height;
  svg.text(p.left + p.width / 2, bottom + 42, chart.x_label, {{"text-anchor", "middle"}});
  const double y_mid = p.top + p.height / 2;
  svg.text(
      18, y_mid, chart.y_label,
      {{"text-anchor", "middle"}, {"transform", "rotate(-90 18 " + fixed_text(y_mid, 2) + ")"}});

  draw_clipped(svg, p, chart.series, "plot-area-" + id);
  if (!e.any) {
    svg.text(p.left + p.width / 2, p.top + p.height / 2, "no data",
             {{"text-anchor", "middle"}, {"fill", "#777"}});
  }
  draw_markers(svg, p, chart);
  const double legend_bottom = draw_legend(svg, p, chart);
  if (chart.inset) {
    draw_inset(svg, p, *chart.inset, legend_bottom, chart.series, "inset-area-" + id);
  }
  if (colours) draw_colour_bar(svg, *chart.heat_map, *colours, p);

  draw_caption(svg, chart, bottom + kBelowPlot + 12);
}

}  // namespace

std::string ChartStack::add(const Chart& chart) {
  SvgDocument svg;
  // Neither the first chart nor a joined one gets a gap and separator. Two separate charts of 432
  // add 432 + 26 + 432 = 890 to the height.
  if (count_ > 0 && !chart.joined) {
    svg.line(12, y_ + kChartGap / 2, kWidth - 12, y_ + kChartGap / 2, {{"stroke", "#bbb"}});
    y_ += kChartGap;
    charts_height_ += kChartGap;
  }
  svg.open("g", {{"transform", "translate(0 " + fixed_text(y_, 2) + ")"}});
  // `count_` is raised only afterwards, so it serves as this chart's zero-based index and keeps
  // the clip ids distinct.
  draw_chart(svg, chart, count_, kWidth);
  svg.close("g");
  const double height = chart_height(chart);
  y_ += height;
  charts_height_ += height;
  ++count_;
  return svg.take();
}

// Call after the last add(), since only then is the height final; a stack without charts gets 40.
// The svg element stays open until tail().
std::string ChartStack::head() const {
  double height = charts_height_;
  if (count_ == 0) height = 40;
  SvgDocument svg(kWidth, height);
  svg.element("rect", {{"width", "100%"}, {"height", "100%"}, {"fill", "#fff"}});
  return svg.take();
}

std::string ChartStack::tail() {
  SvgDocument svg;
  svg.close("svg");
  return svg.take();
}

// Charts fill the rows from left to right, and the last row may be short: five charts in two
// columns make cells 410 wide and three rows, the last with one chart. Zero columns are taken as
// one.
std::string render_svg_grid(const std::vector<Chart>& charts, std::size_t columns) {
  columns = std::max<std::size_t>(columns, 1);
  const double cell = kWidth / static_cast<double>(columns);
  std::string body;
  double y = 0;
  for (std::size_t row = 0; row * columns < charts.size(); ++row) {
    double row_height = 0;
    SvgDocument svg;
    for (std::size_t c = 0; c < columns && row * columns + c < charts.size(); ++c) {
      const std::size_t i = row * columns + c;
      svg.open("g", {{"transform", "translate(" + fixed_text(cell * static_cast<double>(c), 2) +
                                       " " + fixed_text(y, 2) + ")"}});
      draw_chart(svg, charts[i], i, cell);
      svg.close("g");
      // The tallest chart sets the row's height, so the next row starts below all of them.
      row_height = std::max(row_height, chart_height(charts[i]));
    }
    body += svg.take();
    y += row_height;
  }
  SvgDocument head(kWidth, charts.empty() ? 40 : y);
  head.element("rect", {{"width", "100%"}, {"height", "100%"}, {"fill", "#fff"}});
  SvgDocument tail;
  tail.close("svg");
  return head.take() + body + tail.take();
}

std::string render_svg(const std::vector<Chart>& charts) {
  ChartStack stack;
  std::string body;
  // Has to finish before head() is called below, as each add() changes the height that head()
  // writes.
  for (const Chart& chart : charts) body += stack.add(chart);
  return stack.head() + body + ChartStack::tail();
}

}  // namespace swctt
