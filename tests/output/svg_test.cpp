// The SVG writer: escaping of text, and charts that are well-formed XML
// (checked by xmllint, an independent parser) whatever the text and data.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "cli/xml_check.h"
#include "output/number_text.h"
#include "output/svg_chart.h"
#include "output/svg_document.h"
#include "support/report_text.h"
#include "support/run_program.h"

namespace swctt {
namespace {

using swctt::test::occurrences;

TEST(XmlEscape, EntitiesControlCharactersAndBytesThatAreNotUtf8) {
  struct Case {
    int line;
    std::string text, escaped;
  };
  const Case cases[] = {
      {__LINE__, "plain text 1.5", "plain text 1.5"},
      {__LINE__, "a<b & c>d", "a&lt;b &amp; c&gt;d"},
      {__LINE__, "\"quoted\" 'too'", "&quot;quoted&quot; &apos;too&apos;"},
      {__LINE__, "&amp;", "&amp;amp;"},  // an entity in the text is text
      {__LINE__, "tab\there", "tab\there"},
      {__LINE__, std::string("nul\0bell\a", 9), "nul?bell?"},                // no place in XML 1.0
      {__LINE__, "\xC2\xB5m \xE2\x80\x94 ok", "\xC2\xB5m \xE2\x80\x94 ok"},  // µ and an em dash
      {__LINE__, "latin-1 \xB5", "latin-1 ?"},         // a lone continuation byte
      {__LINE__, "cut \xE2\x80", "cut ??"},            // a sequence cut short
      {__LINE__, "overlong \xC0\xAF", "overlong ??"},  // an overlong "/"
      {__LINE__, "surrogate \xED\xA0\x80", "surrogate ???"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line);
    EXPECT_EQ(xml_escape(c.text), c.escaped);
  }
}

TEST(FixedText, TwoDecimalsAtMostAndNoNegativeZero) {
  EXPECT_EQ(fixed_text(12, 2), "12");
  EXPECT_EQ(fixed_text(12.345, 2), "12.35");
  EXPECT_EQ(fixed_text(-0.001, 2), "0");
  EXPECT_EQ(fixed_text(1e9, 2), "1000000000");  // no exponent form in coordinates
  EXPECT_EQ(fixed_text(std::numeric_limits<double>::quiet_NaN(), 2), "0");
}

Chart awkward_chart() {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  Chart chart;
  chart.title = "deck <a&b>.dat \"one\"";
  chart.x_label = "volume (bbl) & <more>";
  chart.y_label = "c's unit";
  chart.series.push_back(
      {"A <line>", "#123456", SeriesStyle::kLine, {{0, 1}, {1, nan}, {2, 3}, {inf, 4}, {3, 2}}});
  chart.series.push_back({"B dashed", "#654321", SeriesStyle::kDashed, {{3, 2}, {4, 1}}});
  chart.series.push_back({"", "#000", SeriesStyle::kMarkers, {{1, 1.5}}});
  chart.series.push_back({"single", "#0a0", SeriesStyle::kLine, {{2.5, 2.5}}});
  chart.markers.push_back({1.5, "QBAR A = 1.5 bbl", "#111"});
  chart.markers.push_back({nan, "left out", "#222"});
  chart.caption = {"BETA = 0.5 & SOR < 1", "second line"};
  return chart;
}

TEST(RenderSvg, ChartsAreWellFormedXmlWithTheirTextEscaped) {
  Chart log_chart = awkward_chart();
  log_chart.log_y = true;  // 0 and negative values cannot be shown: left out
  log_chart.series.push_back({"with zero", "#abc", SeriesStyle::kLine, {{0, 0}, {1, -1}, {2, 5}}});
  Chart with_inset = awkward_chart();
  with_inset.inset = ChartInset{"tail & <log>", with_inset.series, 2, 4, true};
  Chart empty;
  empty.title = "nothing to plot";
  empty.caption = {"refused"};
  const std::vector<std::vector<Chart>> documents{
      {}, {awkward_chart()}, {awkward_chart(), log_chart, with_inset, empty}};
  for (std::size_t i = 0; i < documents.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "document " << i);
    const std::string svg = render_svg(documents[i]);
    test::TempDir dir;
    const auto file = dir.write("chart.svg", svg);
    EXPECT_EQ(test::xml_problems(file), "");
    EXPECT_EQ(svg.find("nan"), std::string::npos);
    EXPECT_EQ(svg.find("inf"), std::string::npos);
    if (documents[i].empty()) continue;
    EXPECT_EQ(test::render_problems(file), "");
    EXPECT_NE(svg.find("deck &lt;a&amp;b&gt;.dat &quot;one&quot;"), std::string::npos);
    EXPECT_NE(svg.find("BETA = 0.5 &amp; SOR &lt; 1"), std::string::npos);
    EXPECT_EQ(svg.find("left out"), std::string::npos);  // a marker without a place
  }
}

TEST(RenderSvg, StackedChartsEachHaveTheirOwnPlotArea) {
  const std::string svg = render_svg({awkward_chart(), awkward_chart(), awkward_chart()});
  // Clip paths are named per chart, so that no chart clips to another's area.
  EXPECT_EQ(occurrences(svg, "id=\"plot-area-1\""), 1);
  EXPECT_EQ(occurrences(svg, "id=\"plot-area-2\""), 1);
  EXPECT_EQ(occurrences(svg, "id=\"plot-area-3\""), 1);
  EXPECT_EQ(occurrences(svg, "<text"), 3 * occurrences(render_svg({awkward_chart()}), "<text"));
  // The dashed series is dashed in the plot and in the legend.
  EXPECT_EQ(occurrences(svg, "stroke-dasharray=\"7,4\""), 3 * 2);
}

}  // namespace
}  // namespace swctt

namespace swctt {
namespace {

// The x of the inset's title, the middle of the inset.
double inset_middle(const std::string& svg) {
  const std::size_t title = svg.find(">the tail</text>");
  const std::size_t tag = svg.rfind("<text", title);
  const std::size_t x = svg.find("x=\"", tag) + 3;
  return std::stod(svg.substr(x, svg.find('"', x) - x));
}

TEST(RenderSvg, AnInsetGoesWhereItHidesNoPoints) {
  // Points up the left quarter and one in the upper right corner: the lower
  // right is free, and the inset sits there (right of the plot's middle,
  // x 84 .. 796).
  Chart chart;
  chart.title = "a";
  ChartSeries left{"", "#000", SeriesStyle::kMarkers, {{1, 1}}};
  for (int i = 0; i <= 20; ++i) left.points.emplace_back(0.0125 * i, 0.05 * i);
  chart.series = {left};
  chart.inset = ChartInset{"the tail", chart.series, 0, 0.4, false};
  EXPECT_GT(inset_middle(render_svg({chart})), 440);
  // The same mirrored, up the right quarter: the inset moves to the left.
  ChartSeries right = left;
  for (auto& point : right.points) point.first = 1 - point.first;
  chart.series = {right};
  EXPECT_LT(inset_middle(render_svg({chart})), 440);
}

TEST(RenderSvg, AGridPutsTheChartsRowByRowInColumnsOfEqualWidth) {
  Chart chart;
  chart.title = "a";
  chart.plot_height = 100;
  chart.series.push_back({"", "#000", SeriesStyle::kLine, {{0, 0}, {1, 1}}});
  const std::string one = render_svg({chart});
  const std::string grid = render_svg_grid({chart, chart, chart}, 2);
  // Two rows of one chart's height, the full width.
  const auto height_of = [](const std::string& svg) {
    const std::size_t at = svg.find("height=\"") + 8;
    return std::stod(svg.substr(at, svg.find('"', at) - at));
  };
  EXPECT_DOUBLE_EQ(height_of(grid), 2 * height_of(one));
  EXPECT_NE(grid.find("width=\"820\""), std::string::npos);
  EXPECT_NE(grid.find("<g transform=\"translate(0 0)\">"), std::string::npos);
  EXPECT_NE(grid.find("<g transform=\"translate(410 0)\">"), std::string::npos);
  EXPECT_NE(grid.find("<g transform=\"translate(0 " + fixed_text(height_of(one), 2) + ")\">"),
            std::string::npos);
  EXPECT_EQ(test::occurrences(grid, "<g transform=\"translate("), 3);
}

}  // namespace
}  // namespace swctt
