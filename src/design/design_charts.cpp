/*
 * Turns the outcome of a design job into the charts drawn from it, reading the grid and the chosen
 * evaluation. design_charts picks curves for one varied axis and heat maps otherwise, then adds
 * the sample chart of the chosen design last. The grid charts share their caption, their axis
 * labels and two small functions that give NaN where a design has no value. The helpers
 * dereference outcome.grid or outcome.chosen without a test, so design_charts has to check each
 * before it calls them.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "design/design_files.h"
#include "design/design_text.h"
#include "fit/model/model_curve.h"
#include "output/number_text.h"
#include "output/palette.h"

namespace swctt {

namespace {

// NaN marks a design without a value. It keeps the design's place in the series and maps, where 0
// would read as a perfect error or no bias.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// A value without a unit gets its bare name, not an empty pair of brackets.
std::string axis_label(const DesignAxis& axis) {
  const std::string unit = plan_value_unit(axis.value);
  return axis_name(axis) + (unit.empty() ? "" : " (" + unit + ")");
}

std::vector<std::string> plan_caption(const DesignOutcome& outcome) {
  const DesignRequest& r = outcome.request;
  std::vector<std::string> lines;
  lines.push_back("designed for SOR = " + significant_text(r.guess, 6) + ", noise " +
                  r.assumptions.noise.text() + ", the fit of " + r.assumptions.free +
                  (r.assumptions.partk ? ", PARTK " + r.assumptions.partk->text() : ""));
  // A plan evaluated alone has no faded designs to explain, so its limits are not listed here.
  if (outcome.grid && !outcome.grid->limits.empty()) {
    lines.push_back("limits: " + limits_text(outcome.grid->limits) +
                    " (designs beyond them are drawn faded)");
  }
  return lines;
}

// How much the predicted error changes over the grid, for the caption: a
// chart's own scale can make a small change look steep.
std::string error_range_text(const DesignGrid& grid) {
  // The bounds start inverted, at plus and minus infinity, so the first finite error sets both.
  double lo = std::numeric_limits<double>::infinity();
  double hi = -lo;
  for (const GridDesign& g : grid.designs) {
    // Designs that failed or have no finite error are skipped, as one infinite error would spoil
    // the range of all the others.
    if (!g.evaluated || !std::isfinite(g.prediction.sor_error())) continue;
    lo = std::min(lo, g.prediction.sor_error());
    hi = std::max(hi, g.prediction.sor_error());
  }
  // When no design counted, hi is still minus infinity and the text is empty. A smallest error of
  // 0 is refused too, because the ratio below divides by it. With errors from 0.02 to 0.03 the
  // ratio less 1 is 0.5, the share by which the largest exceeds the smallest.
  if (!(lo > 0) || !std::isfinite(hi)) return "";
  return "the predicted error ranges from " + significant_text(lo, 4) + " to " +
         significant_text(hi, 4) + " over the grid, " + percent_text(hi / lo - 1) +
         " more at its largest";
}

// The SOR error and the simple BETA's bias, as z of the grid's designs.
double sor_error(const GridDesign& g) { return g.evaluated ? g.prediction.sor_error() : kNone; }
// A design can have run and still have no calculated BETA. Its bias is then NaN, while the
// relation's bias has no such test and is drawn separately.
double simple_bias(const GridDesign& g) {
  return g.evaluated && g.simple.has_beta ? g.simple.sor_bias : kNone;
}

// Needs a grid with at least one axis, and reads only the first value of each design.
std::vector<Chart> one_axis_charts(const DesignOutcome& outcome) {
  const DesignGrid& grid = *outcome.grid;
  const DesignAxis& axis = grid.axes[0];
  Chart error;
  error.title = "predicted standard error of SOR against " + axis_name(axis);
  error.x_label = axis_label(axis);
  error.y_label = "standard error of SOR";
  // From zero: the height of a point is its error, not its change.
  error.include_zero = true;
  ChartSeries line{"", palette::kTracerA, SeriesStyle::kLine, {}};
  ChartSeries within{"within the limits", palette::kTracerA, SeriesStyle::kMarkers, {}};
  ChartSeries beyond{"beyond the limits", palette::kBeyond, SeriesStyle::kMarkers, {}};
  Chart bias;
  bias.title = "bias of the SOR from the simple calculated BETA";
  bias.x_label = error.x_label;
  bias.y_label = "SOR bias";
  ChartSeries run{"the run's calculated BETA", palette::kTracerA, SeriesStyle::kLine, {}};
  ChartSeries relation{"the dispersion-free relation", palette::kProfile, SeriesStyle::kDashed, {}};
  // Each design adds its error to the line and to one of the two marker series, so the line also
  // runs through designs beyond the limits. The points follow the order of grid.designs.
  for (const GridDesign& g : grid.designs) {
    const double x = g.values[0];
    line.points.emplace_back(x, sor_error(g));
    (g.within_limits ? within : beyond).points.emplace_back(x, sor_error(g));
    run.points.emplace_back(x, simple_bias(g));
    relation.points.emplace_back(x, g.evaluated ? g.simple.relation_sor_bias : kNone);
  }
  error.series = {line, within};
  // The marker series are copied into the chart here, so points added to them later would not be
  // drawn.
  if (!beyond.points.empty() && !grid.limits.empty()) error.series.push_back(beyond);
  bias.series = {run, relation};
  // The same marker goes on both charts, so the simple BETA's bias can be read at the design with
  // the best predicted error. Without a best design neither chart is marked.
  if (grid.best) {
    const GridDesign& best = grid.designs[*grid.best];
    const ChartMarker marker{best.values[0], "best: " + design_values_text(grid.axes, best.values),
                             palette::kFitted};
    error.markers.push_back(marker);
    bias.markers.push_back(marker);
  }
  error.caption = plan_caption(outcome);
  if (const std::string range = error_range_text(grid); !range.empty()) {
    error.caption.push_back(range);
  }
  return {error, bias};
}

// Draws one quantity of a two-axis grid. The quantity comes in as a plain function pointer, so
// sor_error and simple_bias can be passed directly, but a lambda that captures could not.
Chart heat_chart(const DesignOutcome& outcome, const std::string& title, const std::string& z_label,
                 double (*z_of)(const GridDesign&), bool log_z) {
  const DesignGrid& grid = *outcome.grid;
  Chart chart;
  chart.title = title;
  chart.x_label = axis_label(grid.axes[0]);
  chart.y_label = axis_label(grid.axes[1]);
  chart.include_zero = false;
  HeatMap map;
  map.x = grid.axes[0].values;
  map.y = grid.axes[1].values;
  map.z_label = z_label;
  map.log_z = log_z;
  // One z and one muted flag are added per design, failed ones included. Skipping a design would
  // shift the later cells and make the index in grid.best mark the wrong one.
  for (const GridDesign& g : grid.designs) {
    map.z.push_back(z_of(g));
    map.muted.push_back(!grid.limits.empty() && !g.within_limits);
  }
  map.marked = grid.best;
  // The map is copied here, so a change made to it further down would not reach the chart.
  chart.heat_map = map;
  // The best design is also drawn as a series of a single point, which carries its values as a
  // name.
  if (grid.best) {
    const GridDesign& best = grid.designs[*grid.best];
    chart.series.push_back({"best: " + design_values_text(grid.axes, best.values),
                            palette::kFitted,
                            SeriesStyle::kMarkers,
                            {{best.values[0], best.values[1]}}});
  }
  chart.caption = plan_caption(outcome);
  // The note appears only when at least one cell has no finite value, so a full map is not
  // captioned with a colour it does not show.
  if (std::any_of(map.z.begin(), map.z.end(), [](double z) { return !std::isfinite(z); })) {
    chart.caption.push_back("grey: no value (the design failed, or does not determine SOR)");
  }
  return chart;
}

std::vector<Chart> two_axis_charts(const DesignOutcome& outcome) {
  // A log scale when the errors span more than a decade.
  double lo = std::numeric_limits<double>::infinity();
  // With no positive error hi stays 0 and lo infinite, so the test below is false and the scale
  // linear.
  double hi = 0;
  for (const GridDesign& g : outcome.grid->designs) {
    const double e = sor_error(g);
    // Written as a negation so that NaN is dropped along with 0, which a log scale could not
    // place.
    if (!(e > 0)) continue;
    lo = std::min(lo, e);
    hi = std::max(hi, e);
  }
  // Errors from 0.01 to 0.2 give a log scale, as 0.2 is above 0.1; from 0.01 to 0.05 the scale
  // stays linear.
  const bool log_z = hi > 10 * lo;
  Chart error = heat_chart(outcome, "predicted standard error of SOR", "standard error of SOR",
                           sor_error, log_z);
  if (const std::string range = error_range_text(*outcome.grid); !range.empty()) {
    error.caption.push_back(range);
  }
  // The bias is kept on a linear scale because it can be 0 or negative, where a logarithm has no
  // value.
  return {error, heat_chart(outcome, "bias of the SOR from the simple calculated BETA", "SOR bias",
                            simple_bias, false)};
}

// Needs outcome.chosen. The title and caption depend on whether that design came from a grid or is
// the plan itself.
Chart response_chart(const DesignOutcome& outcome) {
  const DesignEvaluation& e = *outcome.chosen;
  Chart chart;
  chart.title = std::string(outcome.grid ? "the best design" : "the plan") +
                ": its samples over the response at the guess";
  chart.x_label = "cumulative produced volume (bbl)";
  chart.y_label = "produced concentration (CINJ's unit)";
  for (const Tracer tracer : {Tracer::kA, Tracer::kB}) {
    const bool a = tracer == Tracer::kA;
    // A tracer that was not sampled loses its curve as well as its markers.
    if (!(a ? e.samples.has_a : e.samples.has_b)) continue;
    ChartSeries curve{a ? "CA at the guess" : "CB at the guess",
                      a ? palette::kTracerA : palette::kTracerB, SeriesStyle::kLine,
                      ModelCurve(e.run, tracer).points()};
    ChartSeries samples{a ? "samples of CA" : "samples of CB",
                        a ? palette::kTracerMarkA : palette::kTracerMarkB,
                        SeriesStyle::kMarkers,
                        {}};
    for (std::size_t i = 0; i < e.samples.points.size(); ++i) {
      // A sample may lack a value for this tracer and then gets no marker; the index still moves
      // on, so volumes and values stay paired.
      if (const auto& v = e.samples.value(i, tracer))
        samples.points.emplace_back(e.samples.points[i].volume, *v);
    }
    chart.series.push_back(curve);
    chart.series.push_back(samples);
  }
  chart.caption.push_back(
      e.design.sampling.text() + " of " + significant_text(planned_production(e.design.deck), 6) +
      " bbl; noise SD CA " + significant_text(e.sd_a, 3) + ", CB " + significant_text(e.sd_b, 3));
  if (outcome.grid && outcome.grid->best) {
    chart.caption.push_back(
        design_values_text(outcome.grid->axes, outcome.grid->designs[*outcome.grid->best].values));
  }
  // An error that is not finite means the fit cannot determine SOR, and the caption gives the
  // reason in place of a number.
  const double error = e.prediction.sor_error();
  chart.caption.push_back(std::isfinite(error)
                              ? "predicted standard error of SOR " + significant_text(error, 3)
                              : "SOR is undetermined by this design: " + e.prediction.undetermined);
  return chart;
}

}  // namespace

std::vector<Chart> design_charts(const DesignOutcome& outcome) {
  std::vector<Chart> charts;
  if (outcome.grid) {
    // Any number of axes but 1 goes to the heat maps, which read axes[0] and axes[1], so a grid
    // must carry one or two.
    charts = outcome.grid->axes.size() == 1 ? one_axis_charts(outcome) : two_axis_charts(outcome);
  }
  // A grid in which no design could be chosen still gives its own charts, without this one.
  if (outcome.chosen) charts.push_back(response_chart(outcome));
  return charts;
}

}  // namespace swctt
