/*
 * Draws a grid of values as coloured SVG rectangles, with a colour bar beside them. heat_scale
 * turns the values into an axis, and both drawing functions take that scale, so a cell and the bar
 * agree only when they are given the same one. Values become fractions of the scale and
 * heat_colour turns these into colours. The cell size comes from half_cell for the extent and the
 * drawing alike, which keeps the outer edges of the two equal.
 */
#include "output/heat_map.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

#include "output/number_text.h"
#include "output/palette.h"

namespace swctt {

namespace {

// Viridis at nine even points of its ramp.
constexpr std::array<std::array<double, 3>, 9> kRamp{{
    {68, 1, 84},
    {71, 44, 122},
    {59, 81, 139},
    {44, 113, 142},
    {33, 144, 141},
    {39, 173, 129},
    {92, 200, 99},
    {170, 220, 50},
    {253, 231, 37},
}};

// Half the distance between neighbouring centres; a single centre gets a
// cell a tenth of its size (1 wide at 0).
double half_cell(const std::vector<double>& centres) {
  if (centres.size() >= 2) {
    // The mean spacing halved, so the centres must be evenly spaced: 0, 10, 20 give 20 / 2 / 2 =
    // 5.
    return (centres.back() - centres.front()) / static_cast<double>(centres.size() - 1) / 2;
  }
  if (centres.empty() || centres.front() == 0) return 0.5;
  // A centre at 40 gives 2, a cell from 38 to 42; fabs keeps the width positive for a negative
  // centre.
  return std::fabs(centres.front()) / 20;
}

// Shared by heat_scale and fill_of, so a value left out of the range is also drawn without a
// colour.
bool has_colour(double z, bool log_z) { return std::isfinite(z) && (!log_z || z > 0); }

std::string fill_of(double z, const HeatMap& map, const AxisScale& scale) {
  if (!has_colour(z, map.log_z)) return palette::kNoValue;
  return heat_colour(scale.fraction(z));
}

}  // namespace

HeatExtent heat_extent(const HeatMap& map) {
  HeatExtent e;
  // front() and back() need at least one centre; an empty grid keeps the default extent.
  if (map.x.empty() || map.y.empty()) return e;
  const double hx = half_cell(map.x);
  const double hy = half_cell(map.y);
  e.x_min = map.x.front() - hx;
  e.x_max = map.x.back() + hx;
  e.y_min = map.y.front() - hy;
  e.y_max = map.y.back() + hy;
  return e;
}

AxisScale heat_scale(const HeatMap& map) {
  double lo = std::numeric_limits<double>::infinity();
  double hi = -lo;
  for (const double z : map.z) {
    if (!has_colour(z, map.log_z)) continue;
    lo = std::min(lo, z);
    hi = std::max(hi, z);
  }
  if (map.log_z) return nice_log_axis(lo, hi);
  // lo and hi start inverted, so they are still inverted when no value has a colour; the axis then
  // falls back to 0 to 1.
  if (!(lo <= hi)) return nice_axis(0, 1, true);
  return nice_axis(lo, hi, false, 6);
}

std::string heat_colour(double fraction) {
  // This has to come first: clamp lets a NaN through, and converting one to an integer is
  // undefined.
  if (std::isnan(fraction)) return palette::kNoValue;
  // The nine ramp points bound eight segments, so t runs from 0 to 8. A fraction of 0.0625 gives t
  // = 0.5, halfway between the first two colours: 70, 23, 103, or "#461767".
  const double t = std::clamp(fraction, 0.0, 1.0) * static_cast<double>(kRamp.size() - 1);
  // At fraction 1, t is 8; the cap at 7 makes f 1 and keeps below + 1 inside the ramp.
  const auto below = std::min(static_cast<std::size_t>(t), kRamp.size() - 2);
  const double f = t - static_cast<double>(below);
  std::array<int, 3> rgb{};
  for (std::size_t c = 0; c < 3; ++c) {
    rgb[c] = static_cast<int>(
        std::lround(kRamp[below][c] + f * (kRamp[below + 1][c] - kRamp[below][c])));
  }
  // Room for '#', six digits and the closing zero.
  std::array<char, 8> text{};
  std::snprintf(text.data(), text.size(), "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
  return text.data();
}

void draw_heat_cells(SvgDocument& svg, const HeatMap& map, const AxisScale& scale,
                     const PlotArea& area) {
  const double hx = half_cell(map.x);
  const double hy = half_cell(map.y);
  for (std::size_t i = 0; i < map.x.size(); ++i) {
    for (std::size_t j = 0; j < map.y.size(); ++j) {
      // y varies fastest: with 3 y values, i = 2 and j = 1 give k = 7.
      const std::size_t k = i * map.y.size() + j;
      if (k >= map.z.size()) return;
      const double left = area.px(map.x[i] - hx), right = area.px(map.x[i] + hx);
      // In SVG y grows downward, so the cell's higher value edge becomes its top.
      const double top = area.py(map.y[j] + hy), bottom = area.py(map.y[j] - hy);
      std::vector<SvgDocument::Attribute> attributes{
          {"x", fixed_text(left, 2)},
          {"y", fixed_text(top, 2)},
          // A hair larger than the cell, so that no seam shows between cells.
          {"width", fixed_text(right - left + 0.4, 2)},
          {"height", fixed_text(bottom - top + 0.4, 2)},
          {"fill", fill_of(map.z[k], map, scale)}};
      // muted may be empty or shorter than z; cells beyond its end are drawn at full strength.
      if (k < map.muted.size() && map.muted[k]) attributes.emplace_back("fill-opacity", "0.3");
      svg.element("rect", attributes);
    }
  }
  // The outline follows all cells because SVG paints in document order and later cells would cover
  // it. An empty y makes the product 0, so the test also keeps the divisions below from dividing
  // by zero.
  if (!map.marked || *map.marked >= map.x.size() * map.y.size()) return;
  // Undoes the index formula above: with 3 y values, cell 7 is x[2] and y[1].
  const double x = map.x[*map.marked / map.y.size()];
  const double y = map.y[*map.marked % map.y.size()];
  const double left = area.px(x - hx), right = area.px(x + hx);
  const double top = area.py(y + hy), bottom = area.py(y - hy);
  svg.element("rect", {{"x", fixed_text(left, 2)},
                       {"y", fixed_text(top, 2)},
                       {"width", fixed_text(right - left, 2)},
                       {"height", fixed_text(bottom - top, 2)},
                       {"fill", "none"},
                       {"stroke", palette::kFitted},
                       {"stroke-width", "2.5"}});
}

void draw_colour_bar(SvgDocument& svg, const HeatMap& map, const AxisScale& scale,
                     const PlotArea& area) {
  const double left = area.left + area.width + 16;
  const double width = 16;
  const double top = area.top;
  const double height = area.height;
  // The title runs up the far side, beyond the tick labels.
  const double title_x = left + width + 66;
  const double middle = top + height / 2;
  svg.text(
      title_x, middle, map.z_label,
      {{"text-anchor", "middle"},
       {"font-size", "11"},
       {"transform", "rotate(-90 " + fixed_text(title_x, 2) + " " + fixed_text(middle, 2) + ")"}});
  // The ramp in thin bands, low at the bottom.
  constexpr int kBands = 48;
  for (int b = 0; b < kBands; ++b) {
    const double band = height / kBands;
    // Band 0 is the lowest: with a height of 480 each band is 10 high and the first starts 470
    // below the top. Its colour is taken at its middle, fraction 0.5 / 48.
    const double y = top + height - (b + 1) * band;
    svg.element("rect", {{"x", fixed_text(left, 2)},
                         {"y", fixed_text(y, 2)},
                         {"width", fixed_text(width, 2)},
                         {"height", fixed_text(band + 0.4, 2)},
                         {"fill", heat_colour((b + 0.5) / kBands)}});
  }
  svg.element("rect", {{"x", fixed_text(left, 2)},
                       {"y", fixed_text(top, 2)},
                       {"width", fixed_text(width, 2)},
                       {"height", fixed_text(height, 2)},
                       {"fill", "none"},
                       {"stroke", "#000"}});
  // Ticks are placed by the same fraction that colours the cells, so a label stands beside the
  // colour its value gets.
  for (const double t : scale.ticks()) {
    const double y = top + height - scale.fraction(t) * height;
    svg.line(left + width, y, left + width + 4, y, {{"stroke", "#000"}});
    svg.text(left + width + 7, y + 4, scale.label(t), {{"font-size", "11"}});
  }
}

}  // namespace swctt
