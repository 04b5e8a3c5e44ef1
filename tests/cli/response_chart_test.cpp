// The chart of a data set's response and the tail fit it draws. The tail
// reference values come from the worked example of the tail continuation
// (QCUM 90 and 100, QSTEP 10, amounts 2 and 1: XLAM = 10 / ln 2).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "cli/response_chart.h"
#include "cli/results_fixture.h"

namespace swctt {
namespace {

using test::continued_data_set;
using test::response_step;

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(ExponentialTailOfAResponse, TheWorkedExampleOfTheTailContinuation) {
  const auto fit = exponential_tail(continued_data_set(), Tracer::kA);
  ASSERT_TRUE(fit);
  EXPECT_EQ(fit->C1, 0.1f);
  EXPECT_EQ(fit->C0, 0.2f);
  // 0.2f is exactly twice 0.1f, so ln(C0 / C1) is ln 2.
  EXPECT_FLOAT_EQ(to_real(fit->xlam), static_cast<float>(10 / std::log(2.0)));
  // B: C0 = 0.4, C1 = 0.1: XLAM = 10 / ln 4.
  const auto b = exponential_tail(continued_data_set(), Tracer::kB);
  ASSERT_TRUE(b);
  EXPECT_FLOAT_EQ(to_real(b->xlam), static_cast<float>(10 / std::log(4.0)));
}

TEST(ExponentialTailOfAResponse, NoneWhereTheTailContinuationCannotContinue) {
  struct Case {
    int line;
    const char* what;
    ResponseStep before, last;
    bool fits;
    float XLAM;
  };
  const float rising = static_cast<float>(-10 / std::log(2.0));
  const Case cases[] = {
      {__LINE__, "falling", response_step(2, 90, 10, 2, 0), response_step(3, 100, 10, 1, 0), true,
       static_cast<float>(10 / std::log(2.0))},
      {__LINE__, "rising: a negative decay volume", response_step(2, 90, 10, 1, 0),
       response_step(3, 100, 10, 2, 0), true, rising},
      {__LINE__, "both amounts zero", response_step(2, 90, 10, 0, 0),
       response_step(3, 100, 10, 0, 0), false, 0},
      {__LINE__, "last amount zero", response_step(2, 90, 10, 2, 0),
       response_step(3, 100, 10, 0, 0), false, 0},
      {__LINE__, "amount before the last zero", response_step(2, 90, 10, 0, 0),
       response_step(3, 100, 10, 1, 0), false, 0},
      {__LINE__, "equal concentrations", response_step(2, 90, 10, 1, 0),
       response_step(3, 100, 10, 1, 0), false, 0},
      {__LINE__, "last step without volume", response_step(2, 90, 10, 1, 0),
       response_step(3, 90, 0, 1, 0), false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line << ": " << c.what);
    DataSetResult d;
    d.response = {c.before, c.last};
    const auto fit = exponential_tail(d, Tracer::kA);
    ASSERT_EQ(fit.has_value(), c.fits);
    if (fit) {
      EXPECT_FLOAT_EQ(to_real(fit->xlam), c.XLAM);
    }
  }
  DataSetResult single;
  single.response = {response_step(1, 10, 10, 1, 1)};
  EXPECT_FALSE(exponential_tail(single, Tracer::kA));  // a fit needs two steps
}

TEST(ResponseChart, AContinuedDataSetShowsTheResponseTheTailsAndTheMeanVolumes) {
  const DataSetResult d = continued_data_set();
  const Chart chart = response_chart(d, "/decks/well <7>.dat");
  EXPECT_TRUE(contains(chart.title, "Data set 1 of well <7>.dat"));  // the file's own name
  ASSERT_EQ(chart.series.size(), 4u);
  // The response: a point per step at its cumulative volume.
  EXPECT_EQ(chart.series[0].style, SeriesStyle::kLine);
  ASSERT_EQ(chart.series[0].points.size(), 3u);
  EXPECT_EQ(chart.series[0].points[2].first, 100.0);
  EXPECT_EQ(chart.series[0].points[2].second, static_cast<double>(*d.response[2].CAAVE));
  // A's tail: from (Q, C1 / 5.615) down to C1 / 5.615 e^-3 at Q + 3 XLAM.
  const ChartSeries& tail = chart.series[2];
  EXPECT_EQ(tail.style, SeriesStyle::kDashed);
  const double xlam = static_cast<float>(10 / std::log(2.0));
  const double c1 = 0.1f / 5.615f;
  EXPECT_DOUBLE_EQ(tail.points.front().first, 100);
  EXPECT_NEAR(tail.points.front().second, c1, c1 * 1e-6);
  EXPECT_NEAR(tail.points.back().first, 100 + kTailSpan * xlam, 1e-9);
  EXPECT_NEAR(tail.points.back().second, c1 * std::exp(-kTailSpan), c1 * 1e-6);
  EXPECT_EQ(chart.series[3].style, SeriesStyle::kDashed);
  // The mean volumes.
  ASSERT_EQ(chart.markers.size(), 2u);
  EXPECT_EQ(chart.markers[0].x, 90);
  EXPECT_TRUE(contains(chart.markers[0].label, "QBAR A = 90 bbl"));
  EXPECT_EQ(chart.markers[1].x, 45);
  // BETA 0.25 with PARTK 4: SOR 0.25 / 4.25 = 0.05882353; BETA 1: SOR 0.2.
  ASSERT_FALSE(chart.caption.empty());
  EXPECT_TRUE(contains(chart.caption[0], "calculated BETA = 0.25 (SOR = 0.05882353)"));
  EXPECT_TRUE(contains(chart.caption[0], "continued BETA = 1 (SOR = 0.2)"));
  // The tail starts at 2 % of the peak (step 1: 400 / 80 / 5.615 = 0.89 against
  // 0.0178): too small to see, so an inset shows the end on a log scale.
  ASSERT_TRUE(chart.inset);
  EXPECT_TRUE(chart.inset->log_y);
  EXPECT_LE(chart.inset->x_min, 90);
  EXPECT_NEAR(chart.inset->x_max, 100 + kTailSpan * xlam, 1e-9);
}

TEST(ResponseChart, ATailLargeEnoughToSeeNeedsNoInset) {
  DataSetResult d = continued_data_set();
  d.response[0] = response_step(1, 80, 80, 20, 20);  // peak 0.045: the tail starts at 40 % of it
  EXPECT_FALSE(response_chart(d, "deck.dat").inset);
}

TEST(ResponseChart, WithoutAContinuationNoTailIsDrawn) {
  DataSetResult d = continued_data_set();
  d.continued_beta.reset();
  d.QBARA.reset();
  d.QBARB.reset();
  const Chart chart = response_chart(d, "deck.dat");
  ASSERT_EQ(chart.series.size(), 2u);
  for (const ChartSeries& s : chart.series) EXPECT_NE(s.style, SeriesStyle::kDashed);
  EXPECT_FALSE(chart.inset);
  // The marked mean volumes are those of the produced response: 32280 / 403.
  ASSERT_EQ(chart.markers.size(), 2u);
  EXPECT_DOUBLE_EQ(chart.markers[0].x, 32280.0 / 403.0);
  EXPECT_TRUE(contains(chart.markers[0].label, "(no tail)"));
  EXPECT_TRUE(contains(chart.caption[0], "continued BETA: none"));
}

TEST(ResponseChart, ARefusedDataSetIsItsRefusal) {
  DataSetResult d;
  d.number = 2;
  d.refused = true;
  const Chart chart = response_chart(d, "deck.dat");
  EXPECT_TRUE(chart.series.empty());
  EXPECT_TRUE(chart.markers.empty());
  ASSERT_EQ(chart.caption.size(), 1u);
  EXPECT_TRUE(contains(chart.caption[0], "refused: NOT ENOUGH STORAGE FOR OUTPUT"));
}

}  // namespace
}  // namespace swctt
