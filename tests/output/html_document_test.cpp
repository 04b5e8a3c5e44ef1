// The HTML page builder: escaping, tables, and charts inline with ids of
// their own.
#include "output/html_document.h"

#include <gtest/gtest.h>

#include "output/svg_chart.h"

namespace swctt {
namespace {

// Each search resumes one character after the last match began, so overlapping matches count too:
// "aa" occurs twice in "aaa".
std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(HtmlDocument, EscapesEveryTextAndAlignsNumbers) {
  HtmlDocument html("deck <a&b>.dat");
  html.headline("SOR: P50 0.25 \"quoted\"");
  // A cell is right for number alignment only when its whole text reads as a number. "-1.5e-3"
  // qualifies with its sign and exponent, while "1 of 2a" starts with a digit and stays a plain
  // cell.
  html.table({"name", "value"},
             {{"SOR <1>", "0.24959"}, {"RATEK", "-1.5e-3"}, {"note", "1 of 2a"}});
  html.warnings({"x < y"});
  const std::string page = html.finish();
  // A reverse search from position 0 can match only at the very start, so nothing may precede the
  // doctype.
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u);
  EXPECT_NE(page.find("<title>deck &lt;a&amp;b&gt;.dat</title>"), std::string::npos);
  EXPECT_NE(page.find("<p class=\"headline\">SOR: P50 0.25 &quot;quoted&quot;</p>"),
            std::string::npos);
  EXPECT_NE(page.find("<td>SOR &lt;1&gt;</td><td class=\"number\">0.24959</td>"),
            std::string::npos);
  EXPECT_NE(page.find("<td class=\"number\">-1.5e-3</td>"), std::string::npos);
  EXPECT_NE(page.find("<td>1 of 2a</td>"), std::string::npos);
  EXPECT_NE(page.find("<li>warning: x &lt; y</li>"), std::string::npos);
  EXPECT_NE(page.find("@page"), std::string::npos);  // a print style of its own
  // The page links no style sheet and carries no script.
  EXPECT_EQ(page.find("<link"), std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);
}

TEST(HtmlDocument, ChartsInlineWithTheirOwnClipPaths) {
  Chart chart;
  chart.title = "a";
  chart.series.push_back({"s", "#000", SeriesStyle::kLine, {{0, 0}, {1, 1}}});
  const std::string svg = render_svg({chart});
  // Without this id in the source, the check below that no unprefixed reference is left would pass
  // for nothing.
  ASSERT_NE(svg.find("id=\"plot-area-1\""), std::string::npos);
  HtmlDocument html("t");
  html.figure(svg, "first");
  html.figure(svg, "second");
  const std::string page = html.finish();
  EXPECT_EQ(page.find("<?xml"), std::string::npos);
  EXPECT_EQ(count_of(page, "<svg"), 2u);
  // Each figure's clip path is its own, and its series use it.
  EXPECT_EQ(count_of(page, "id=\"f1-plot-area-1\""), 1u);
  EXPECT_EQ(count_of(page, "id=\"f2-plot-area-1\""), 1u);
  // The reference has to be renamed along with the id. Otherwise the second figure's series would
  // point at an id that the page no longer has.
  EXPECT_NE(page.find("url(#f2-plot-area-1)"), std::string::npos);
  EXPECT_EQ(page.find("url(#plot-area-1)"), std::string::npos);
  EXPECT_NE(page.find("<figcaption>second</figcaption>"), std::string::npos);
}

}  // namespace
}  // namespace swctt
