/*
 * Turns the result of an uncertainty run into a list of charts about one headline value. The Monte
 * Carlo draws and the posterior chain are first brought into one form, Samples, with a column per
 * name, so that the histogram and the scatters treat both alike. The charts come in a fixed order:
 * the histogram, the headline's profile, the other profiles, then the scatters. Samples points
 * into the result, which must outlive it. Without samples the profiles alone are drawn.
 */
#include "fit/outputs/uncertainty_chart.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "output/number_text.h"
#include "output/palette.h"

namespace swctt {

namespace {

// A histogram has about sqrt(n) bins of n values, within these.
constexpr std::size_t kFewestBins = 10;
// The square root is held between the two limits: 50 values give 7, raised to 10; 1000 give 32;
// 10000 give 100, cut to 40.
constexpr std::size_t kMostBins = 40;
// Enough points to show a scatter's shape, few enough for a light file.
constexpr std::size_t kMostScatterPoints = 600;
// A pair of fitted values is drawn only when the draws tie them this much.
constexpr double kShownCorrelation = 0.5;
// The charts sit two to a row.
constexpr double kGridPlotHeight = 220;

// Pearson's correlation of two samples of the same length; 0 without spread.
double correlation(const std::vector<double>& x, const std::vector<double>& y) {
  const std::size_t n = std::min(x.size(), y.size());
  // One pair has no spread, and with no pairs there is nothing to average.
  if (n < 2) return 0;
  double mx = 0, my = 0;
  for (std::size_t i = 0; i < n; ++i) {
    mx += x[i] / static_cast<double>(n);
    my += y[i] / static_cast<double>(n);
  }
  double sxy = 0, sxx = 0, syy = 0;
  for (std::size_t i = 0; i < n; ++i) {
    sxy += (x[i] - mx) * (y[i] - my);
    sxx += (x[i] - mx) * (x[i] - mx);
    syy += (y[i] - my) * (y[i] - my);
  }
  // A column that doesn't vary has a zero sum of squares; the test keeps the division from giving
  // NaN.
  return sxx > 0 && syy > 0 ? sxy / std::sqrt(sxx * syy) : 0;
}

// The free value the chart is about: the first SOR, else the first value.
std::size_t headline(const UncertaintyResult& result) {
  // The index found here is used for result.names and result.linear alike, so the two must list
  // the values in the same order.
  for (std::size_t j = 0; j < result.linear.size(); ++j) {
    if (result.linear[j].parameter.kind == ParameterKind::kSor) return j;
  }
  // Index 0 is valid because uncertainty_charts returns early when there are no names.
  return 0;
}

// The values of the sampled quantity `name` and of `other`, pair by pair.
struct Samples {
  std::string label, color;
  std::vector<std::string> names;
  std::vector<std::vector<double>> values;  ///< [name][sample]
  // Not owned: it points into the UncertaintyResult.
  const std::vector<Summary>* summaries;    ///< of the free values, in order

  // Finds a column by name, since the two sample sets may hold different columns; null when this
  // set has none of that name.
  const std::vector<double>* of(const std::string& name) const {
    for (std::size_t k = 0; k < names.size(); ++k) {
      if (names[k] == name) return &values[k];
    }
    return nullptr;
  }
};

std::vector<Samples> samples_of(const UncertaintyResult& result) {
  std::vector<Samples> all;
  if (result.ensemble) {
    // The fitted values come first and the inputs after them. The columns filled below and the
    // test for an input in uncertainty_charts both rely on this order.
    Samples s{"Monte Carlo", palette::kEnsemble, result.names, {}, &result.ensemble->all.summaries};
    for (const UncertainValue& input : result.request.inputs) s.names.push_back(input.name);
    s.values.resize(s.names.size());
    for (const EnsembleDraw& draw : result.ensemble->all.draws) {
      // A failed draw is dropped from all columns at once, so row i of each column still comes
      // from the same draw and pairs can be plotted.
      if (!draw.ok) continue;
      for (std::size_t j = 0; j < draw.x.size(); ++j) s.values[j].push_back(draw.x[j]);
      for (std::size_t k = 0; k < draw.inputs.size(); ++k) {
        // Inputs sit behind the fitted values: with two fitted values the first input goes to
        // column 2.
        s.values[draw.x.size() + k].push_back(draw.inputs[k]);
      }
    }
    all.push_back(std::move(s));
  }
  if (result.posterior) {
    const PosteriorResult& p = *result.posterior;
    Samples s{"posterior", palette::kFitted, p.names, {}, &p.summaries};
    for (std::size_t j = 0; j < p.names.size(); ++j) {
      // The burn-in and thinning found by the diagnostics are passed on, so the chart uses the
      // same part of the chain as they describe.
      s.values.push_back(p.chain.pooled(j, p.diagnostics.burn_in, p.diagnostics.thin));
    }
    all.push_back(std::move(s));
  }
  return all;
}

// The density histogram of `values` over [lo, hi] as a step outline.
ChartSeries histogram(const std::string& label, const std::string& color,
                      const std::vector<double>& values, double lo, double hi) {
  ChartSeries s{label, color, SeriesStyle::kLine, {}};
  // With no values, or all of them equal, no bin has a width; the series comes back without points
  // and highest gives 0 for it.
  if (values.empty() || !(hi > lo)) return s;
  const std::size_t bins = std::clamp(
      static_cast<std::size_t>(std::lround(std::sqrt(static_cast<double>(values.size())))),
      kFewestBins, kMostBins);
  const double width = (hi - lo) / static_cast<double>(bins);
  std::vector<double> counts(bins, 0);
  for (const double v : values) {
    // The largest value lands exactly on `bins`, one past the end. The upper limit puts it in the
    // last bin: with 32 bins, 32 becomes 31.5 and truncates to 31.
    const double place = std::clamp((v - lo) / width, 0.0, static_cast<double>(bins) - 0.5);
    counts[static_cast<std::size_t>(place)] += 1;
  }
  // The outline starts and ends on the axis, which closes the first and last steps.
  s.points.emplace_back(lo, 0);
  for (std::size_t b = 0; b < bins; ++b) {
    // Divided by the number of values and the width, the area is 1, so sets of different size can
    // be compared on one axis.
    const double density = counts[b] / (static_cast<double>(values.size()) * width);
    // Two points per bin draw its flat top; the next bin starts at the same x, which gives the
    // vertical step.
    s.points.emplace_back(lo + width * static_cast<double>(b), density);
    s.points.emplace_back(lo + width * static_cast<double>(b + 1), density);
  }
  s.points.emplace_back(hi, 0);
  return s;
}

double highest(const ChartSeries& s) {
  double most = 0;
  for (const auto& point : s.points) most = std::max(most, point.second);
  return most;
}

ChartSeries bar(const std::string& label, const std::string& color, double low, double high,
                double y) {
  return ChartSeries{label, color, SeriesStyle::kLine, {{low, y}, {high, y}}};
}

Chart histogram_chart(const UncertaintyResult& result, std::size_t j,
                      const std::vector<Samples>& samples) {
  const std::string& name = result.names[j];
  const FittedValue& linear = result.linear[j];
  // Stays null when the headline value has no profile; the bar and the caption for it are then
  // left out.
  const ProfileInterval* profile = nullptr;
  for (const ProfileInterval& p : result.profiles) {
    if (p.index == j) profile = &p;
  }
  Chart chart;
  chart.title = "the spread of " + name;
  chart.x_label = name;
  chart.y_label = "probability density";
  chart.include_zero = false;
  // One range covers all sample sets, so their bins span the same interval. It starts inverted,
  // and the first value sets both ends.
  double lo = std::numeric_limits<double>::infinity();
  double hi = -lo;
  for (const Samples& s : samples) {
    // Each sample set must have a column of this name, as the pointer is used without a test.
    for (const double v : *s.of(name)) {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  }
  double top = 0;
  for (const Samples& s : samples) {
    chart.series.push_back(histogram(s.label, s.color, *s.of(name), lo, hi));
    top = std::max(top, highest(chart.series.back()));
  }
  // With no histogram drawn the bars still need a height above zero to be stacked on.
  if (top == 0) top = 1;
  // The bars are stacked above the highest step, and y moves up only after a bar is drawn. With
  // top = 50 the bars lie at 54 and 58 and the dot at 62; without a profile bar the dot moves down
  // to 58.
  double y = 1.08 * top;
  if (linear.standard_error) {
    chart.series.push_back(bar("linearised " + significant_text(100 * result.level, 3) +
                                   " %: " + interval_text(linear.low, linear.high),
                               palette::kReference, linear.low, linear.high, y));
    y += 0.08 * top;
  }
  // A bar needs both ends; a profile open on one side is not drawn here.
  if (profile && profile->low && profile->high) {
    chart.series.push_back(bar("profile " + significant_text(100 * result.level, 3) +
                                   " %: " + interval_text(*profile->low, *profile->high),
                               palette::kProfile, *profile->low, *profile->high, y));
    y += 0.08 * top;
  }
  chart.series.push_back(ChartSeries{"best fit " + significant_text(linear.value, 5),
                                     palette::kInk,
                                     SeriesStyle::kMarkers,
                                     {{linear.value, y}}});
  // A small chart has no room for a legend over the histogram: the caption
  // names the bars.
  chart.legend = false;
  chart.caption.push_back("dot: best fit " + significant_text(linear.value, 5));
  if (linear.standard_error) {
    chart.caption.push_back("grey: linearised " + significant_text(100 * result.level, 3) + " % " +
                            interval_text(linear.low, linear.high));
  }
  if (profile && profile->low && profile->high) {
    chart.caption.push_back("green: profile " + significant_text(100 * result.level, 3) + " % " +
                            interval_text(*profile->low, *profile->high));
  }
  for (const Samples& s : samples) {
    const std::vector<Summary>& summaries = *s.summaries;
    // The summaries are found by position, not by name, so they must follow the order of
    // result.names.
    if (j >= summaries.size()) continue;
    const Summary& summary = summaries[j];
    // kSummaryPercentiles: 5, 10, 50, 90, 95.
    const double p10 = summary.percentiles[1];
    const double p50 = summary.percentiles[2];
    const double p90 = summary.percentiles[3];
    chart.markers.push_back({p10, s.label + " P10 " + significant_text(p10, 4), s.color});
    chart.markers.push_back({p50, s.label + " P50 " + significant_text(p50, 4), s.color});
    chart.markers.push_back({p90, s.label + " P90 " + significant_text(p90, 4), s.color});
    chart.caption.push_back(s.label + " (" + (s.color == palette::kEnsemble ? "blue" : "red") +
                            "): P5 .. P95 " +
                            interval_text(summary.percentiles[0], summary.percentiles[4]));
    chart.caption.push_back("  mean " + significant_text(summary.mean, 5) + ", SD " +
                            significant_text(summary.sd, 3) + ", " + std::to_string(summary.count) +
                            " values");
  }
  return chart;
}

Chart profile_chart(const ProfileInterval& p) {
  Chart chart;
  chart.title = "profile of " + p.name + " (the others fitted again)";
  chart.x_label = p.name;
  chart.y_label = "sum of squared residuals";
  chart.include_zero = false;
  ChartSeries curve{"profile", palette::kProfile, SeriesStyle::kLine, {}};
  for (const ProfilePoint& point : p.curve)
    curve.points.emplace_back(point.value, point.sum_of_squares);
  // Copied before the curve is moved into the chart: the same points are drawn once as a line and
  // once as markers, the second time without a label.
  ChartSeries points = curve;
  points.label.clear();
  points.style = SeriesStyle::kMarkers;
  // The threshold runs from the first to the last point of the curve, so it needs a curve, and it
  // has to be added before the curve is moved away.
  if (!curve.points.empty()) {
    chart.series.push_back(ChartSeries{
        "threshold of the " + significant_text(100 * p.level, 3) + " % interval",
        palette::kThreshold,
        SeriesStyle::kDashed,
        {{curve.points.front().first, p.threshold}, {curve.points.back().first, p.threshold}}});
  }
  chart.series.push_back(std::move(curve));
  chart.series.push_back(std::move(points));
  chart.legend = false;
  chart.caption.push_back("dashed: the threshold of the " + significant_text(100 * p.level, 3) +
                          " % interval");
  // An end that was not found gets no marker.
  if (p.low)
    chart.markers.push_back({*p.low, "low " + significant_text(*p.low, 5), palette::kProfile});
  if (p.high)
    chart.markers.push_back({*p.high, "high " + significant_text(*p.high, 5), palette::kProfile});
  return chart;
}

Chart scatter_chart(const std::string& name, const std::string& other,
                    const std::vector<Samples>& samples) {
  Chart chart;
  chart.title = name + " against " + other;
  chart.x_label = other;
  chart.y_label = name;
  chart.include_zero = false;
  for (const Samples& s : samples) {
    const std::vector<double>* x = s.of(other);
    const std::vector<double>* y = s.of(name);
    // A sample set that lacks either column adds no series, and the other set is still drawn.
    if (x == nullptr || y == nullptr) continue;
    ChartSeries series{s.label, s.color, SeriesStyle::kMarkers, {}};
    const std::size_t n = std::min(x->size(), y->size());
    // Rounded up so that the limit holds: 600 pairs give stride 1, 601 give 2 and 301 points, 1500
    // give 3 and 500 points. The lower limit of 1 keeps the stride from being 0.
    const std::size_t stride =
        std::max<std::size_t>(1, (n + kMostScatterPoints - 1) / kMostScatterPoints);
    for (std::size_t i = 0; i < n; i += stride) series.points.emplace_back((*x)[i], (*y)[i]);
    chart.series.push_back(std::move(series));
  }
  return chart;
}

}  // namespace

std::vector<Chart> uncertainty_charts(const UncertaintyResult& result) {
  std::vector<Chart> charts;
  if (result.names.empty()) return charts;
  const std::size_t j = headline(result);
  const std::vector<Samples> samples = samples_of(result);
  if (!samples.empty()) charts.push_back(histogram_chart(result, j, samples));
  // Two passes over the profiles put the headline's curve before the others without sorting them.
  for (const ProfileInterval& p : result.profiles) {
    if (p.index == j) charts.push_back(profile_chart(p));
  }
  for (const ProfileInterval& p : result.profiles) {
    if (p.index != j) charts.push_back(profile_chart(p));
  }
  if (!samples.empty()) {
    // Against every uncertain input; against another fitted value only where
    // the draws tie the two.
    const Samples& first = samples.front();
    const std::vector<double>& sor = *first.of(result.names[j]);
    for (std::size_t k = 0; k < first.names.size(); ++k) {
      const std::string& other = first.names[k];
      if (other == result.names[j]) continue;
      // Columns past the fitted values are the uncertain inputs, by the order set in samples_of.
      const bool input = k >= result.names.size();
      // The sign doesn't matter: -0.7 earns a chart, while exactly 0.5 does not.
      if (input || std::abs(correlation(sor, first.values[k])) > kShownCorrelation) {
        charts.push_back(scatter_chart(result.names[j], other, samples));
      }
    }
  }
  for (Chart& chart : charts) chart.plot_height = kGridPlotHeight;
  return charts;
}

}  // namespace swctt
