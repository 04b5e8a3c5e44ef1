// Heat maps in charts: the colour ramp, the cells' extent and scale, exact
// axes, and a chart with cells that is well-formed SVG with a cell per value.
#include "output/heat_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "cli/xml_check.h"
#include "output/svg_chart.h"
#include "support/report_text.h"
#include "support/run_program.h"

namespace swctt {
namespace {

using swctt::test::occurrences;

TEST(HeatColour, TheViridisRampFromEndToEnd) {
  // The published ends and middle of viridis: #440154, #21908d (0.5), #fde725.
  EXPECT_EQ(heat_colour(0), "#440154");
  EXPECT_EQ(heat_colour(0.5), "#21908d");
  EXPECT_EQ(heat_colour(1), "#fde725");
  EXPECT_EQ(heat_colour(-3), "#440154");
  EXPECT_EQ(heat_colour(7), "#fde725");
  EXPECT_EQ(heat_colour(std::numeric_limits<double>::quiet_NaN()), "#d9d9d9");
  // Halfway between the first two anchors, (68, 1, 84) and (71, 44, 122).
  EXPECT_EQ(heat_colour(1.0 / 16), "#461767");  // (69.5, 22.5, 103) rounded
}

TEST(HeatExtent, CentresWidenedByHalfACell) {
  HeatMap map;
  map.x = {1, 2, 3};
  map.y = {10, 30};
  const HeatExtent e = heat_extent(map);
  EXPECT_EQ(e.x_min, 0.5);
  EXPECT_EQ(e.x_max, 3.5);
  EXPECT_EQ(e.y_min, 0);
  EXPECT_EQ(e.y_max, 40);
}

TEST(HeatScale, OverTheFiniteValues) {
  HeatMap map;
  map.z = {0.0013, std::numeric_limits<double>::quiet_NaN(), 0.0021, 0.0017};
  const AxisScale linear = heat_scale(map);
  EXPECT_LE(linear.lo, 0.0013);
  EXPECT_GE(linear.hi, 0.0021);
  EXPECT_LT(linear.hi - linear.lo, 0.002) << "the scale spans the values, not 0";
  map.log_z = true;
  map.z = {0.002, 0.5, -1};
  const AxisScale log = heat_scale(map);
  EXPECT_TRUE(log.log);
  EXPECT_EQ(log.lo, 1e-3);
  EXPECT_EQ(log.hi, 1);
}

TEST(ExactAxis, EndsWhereAskedWithTicksOnTheStep) {
  const AxisScale axis = exact_axis(0.5, 20.5);
  EXPECT_EQ(axis.lo, 0.5);
  EXPECT_EQ(axis.hi, 20.5);
  EXPECT_EQ(axis.step, 5);
  EXPECT_EQ(axis.ticks(), (std::vector<double>{5, 10, 15, 20}));
  EXPECT_EQ(axis.fraction(0.5), 0);
  EXPECT_EQ(axis.fraction(20.5), 1);
  // A nice axis keeps its ticks from end to end.
  EXPECT_EQ(nice_axis(0, 1, true).ticks().front(), 0);
  EXPECT_EQ(nice_axis(0, 1, true).ticks().back(), 1);
}

TEST(HeatMapChart, ACellPerValueUnderTheSeriesAndAColourBar) {
  Chart chart;
  chart.title = "error over a grid";
  chart.x_label = "TSOAK (days)";
  chart.y_label = "TINJ (days)";
  chart.include_zero = false;
  HeatMap map;
  map.x = {2, 4, 6, 8};
  map.y = {0.25, 0.5, 0.75};
  for (int k = 0; k < 12; ++k) map.z.push_back(k == 5 ? std::nan("") : 0.001 * (k + 1));
  map.muted.assign(12, false);
  map.muted[11] = true;
  map.marked = 4;
  map.z_label = "standard error";
  chart.heat_map = map;
  chart.series.push_back({"best", "#d62728", SeriesStyle::kMarkers, {{4, 0.5}}});
  test::TempDir dir;
  const std::string svg = render_svg({chart});
  dir.write("heat.svg", svg);
  EXPECT_EQ(test::xml_problems(dir.path() / "heat.svg"), "");
  EXPECT_EQ(test::render_problems(dir.path() / "heat.svg"), "");
  EXPECT_EQ(occurrences(svg, "fill=\"#d9d9d9\""), 1) << "the one cell without a value";
  EXPECT_EQ(occurrences(svg, "fill-opacity=\"0.3\""), 1) << "the one muted cell";
  EXPECT_EQ(occurrences(svg, "stroke-width=\"2.5\""), 1) << "the marked cell's outline";
  // The lowest value takes the ramp's start, the highest its end, when the
  // scale's ends are theirs: 0.001 .. 0.012 on a 0.002 step runs 0 .. 0.012.
  EXPECT_NE(svg.find("fill=\"#fde725\""), std::string::npos);
  EXPECT_NE(svg.find(">standard error</text>"), std::string::npos);
  // No grid lines over the cells.
  EXPECT_EQ(occurrences(svg, "stroke=\"#e4e4e4\""), 0);
}

}  // namespace
}  // namespace swctt
