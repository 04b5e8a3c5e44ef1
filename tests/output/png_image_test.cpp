// The PNG of an SVG, drawn by librsvg and read back with cairo.
#include "output/png_image.h"

#include <gtest/gtest.h>

#include "output/svg_chart.h"
#include "state/error.h"

namespace swctt {
namespace {

TEST(PngImage, DrawsTheDocumentAtItsScale) {
  // A black left half on 100 x 50: at twice the size, 200 x 100 pixels of
  // which half are inked.
  const std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"50\">"
      "<rect x=\"0\" y=\"0\" width=\"50\" height=\"50\" fill=\"#000\"/></svg>";
  const PngPicture picture = read_png(svg_to_png(svg, 2));
  EXPECT_EQ(picture.width, 200);
  EXPECT_EQ(picture.height, 100);
  EXPECT_NEAR(picture.inked, 0.5, 0.01);
  ASSERT_EQ(picture.inked_columns.size(), 200u);
  EXPECT_EQ(picture.inked_columns[0], 100u);
  EXPECT_EQ(picture.inked_columns[99], 100u);
  EXPECT_EQ(picture.inked_columns[100], 0u);
  // An empty document is all white: the background is painted.
  const std::string blank =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30\" height=\"20\"></svg>";
  const PngPicture white = read_png(svg_to_png(blank, 1));
  EXPECT_EQ(white.width, 30);
  EXPECT_EQ(white.inked, 0);
}

TEST(PngImage, AChartComesOutWithItsLinesAndText) {
  Chart chart;
  chart.title = "a chart";
  chart.x_label = "volume (bbl)";
  chart.y_label = "CA (ppm)";
  chart.series.push_back({"fitted", "#d62728", SeriesStyle::kLine, {{0, 0}, {1, 2}, {2, 1}}});
  const std::string svg = render_svg({chart});
  const PngPicture picture = read_png(svg_to_png(svg));
  EXPECT_GT(picture.width, 400);
  EXPECT_GT(picture.height, 200);
  // Axes, ticks, labels and the curve ink some of it, far from all.
  EXPECT_GT(picture.inked, 0.005);
  EXPECT_LT(picture.inked, 0.3);
}

TEST(PngImage, RefusesWhatIsNoPicture) {
  EXPECT_THROW(svg_to_png("not an svg"), Error);
  EXPECT_THROW(read_png("not a png"), Error);
  EXPECT_EQ(png_path_of("out/a-fit.svg"), "out/a-fit.png");
  EXPECT_EQ(png_path_of("chart"), "chart.png");
}

}  // namespace
}  // namespace swctt
