/*
 * Turns a finished fit or a parameter scan into chart descriptions: titles, axis labels, coloured
 * series and captions. A fit gives two panels, response and residuals, that share one x axis and
 * one unit text. One model object per tracer supplies both the fitted curve and the values the
 * residuals are taken against. Everything is computed over volume, and the change to a time axis
 * comes last, as each series is handed to its chart. A scan gives the family of curves and the
 * misfit of the same grid points, always over volume.
 */
#include "fit/outputs/charts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "fit/model/model_curve.h"
#include "fit/model/model_response.h"
#include "output/number_text.h"
#include "output/palette.h"

namespace swctt {

namespace {

constexpr std::size_t kValuesPerLine = 2;
constexpr double kResidualPlotHeight = 150;
constexpr const char* kVolumeLabel = "cumulative produced volume (bbl)";
// The family of scan curves runs from blue through pale to red.
constexpr std::array<std::array<int, 3>, 7> kFamily{{{0x31, 0x36, 0x95},
                                                     {0x45, 0x75, 0xb4},
                                                     {0x74, 0xad, 0xd1},
                                                     {0xbd, 0xbd, 0x9a},
                                                     {0xf4, 0x6d, 0x43},
                                                     {0xd7, 0x30, 0x27},
                                                     {0xa5, 0x00, 0x26}}};

// The colour of curve i of n: blended between the neighbouring anchors.
std::string family_color(std::size_t i, std::size_t n) {
  // A lone curve gets t = 0, which avoids dividing by n - 1 = 0. For i = 1 of n = 5, t is 0.25 and
  // place 1.5, so the colour lies halfway between the second and third anchors: red is (0x45 +
  // 0x74) / 2 = 92.5, rounded to 93, and the text is "#5d91c3".
  const double t = n < 2 ? 0 : static_cast<double>(i) / static_cast<double>(n - 1);
  const double place = t * static_cast<double>(kFamily.size() - 1);
  // The last curve has place = 6, and low + 1 would then run past the array. Capped at 5, low
  // leaves f = 1, which gives exactly the last anchor.
  const std::size_t low = std::min(static_cast<std::size_t>(place), kFamily.size() - 2);
  const double f = place - static_cast<double>(low);
  // Eight characters hold "#rrggbb" and the closing zero; a blend of two anchors stays within 0 to
  // 255, so two hex digits per channel are enough.
  std::array<char, 8> text{};
  int rgb[3];
  for (int c = 0; c < 3; ++c) {
    rgb[c] = static_cast<int>(std::lround(kFamily[low][c] * (1 - f) + kFamily[low + 1][c] * f));
  }
  std::snprintf(text.data(), text.size(), "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
  return text.data();
}

// The label and colour set here are defaults: the scan chart keeps them, the fit chart replaces
// them per tracer.
ChartSeries measured_series(const MeasuredData& data, Tracer tracer) {
  ChartSeries s{"measured", palette::kMeasured, SeriesStyle::kMarkers, {}};
  // Rows without a value for this tracer are skipped, so the series can be shorter than the data
  // and its indices do not match the rows.
  for (std::size_t i = 0; i < data.points.size(); ++i) {
    if (const auto& value = data.value(i, tracer))
      s.points.emplace_back(data.points[i].volume, *value);
  }
  return s;
}

// The charts of data on a time axis show the time: a volume over QPTOT
// (bbl/day), in the data's own unit.
struct XAxis {
  std::string label = kVolumeLabel;
  double per_bbl = 1;

  explicit XAxis(const FitOutcome& outcome) {
    // Leaving early keeps the volume label and a factor of 1, so on_it() then changes nothing. The
    // negated comparison also catches a QPTOT that is not a number, and it keeps zero out of the
    // division below.
    const MeasuredAxis axis = outcome.data.axis;
    // Only times placed at QPTOT map back to the volume; a rate log's do not.
    if (axis == MeasuredAxis::kVolume || !(outcome.QPTOT > 0) ||
        outcome.data.placed_by != VolumeSource::kProductionRate)
      return;
    const bool hours = axis == MeasuredAxis::kHours;
    label = hours ? "hours since the production start" : "days since the production start";
    // With QPTOT = 480 bbl/day, a volume of 240 bbl lands at 240 * 24 / 480 = 12 hours, or at 0.5
    // days.
    per_bbl = (hours ? 24 : 1) / outcome.QPTOT;
  }
  // Works on its own copy and scales x alone. A series must pass through once, since a second pass
  // would scale it again.
  ChartSeries on_it(ChartSeries s) const {
    for (auto& point : s.points) point.first *= per_bbl;
    return s;
  }
};

// Each tracer in one colour: its points, its curve, its residuals.
const char* tracer_color(Tracer tracer) {
  return tracer == Tracer::kA   ? palette::kPanelA
         : tracer == Tracer::kB ? palette::kPanelB
                                : palette::kPanelC;
}

// "(ppm)" when every tracer's column gives that unit, "(CA in ppm, CB in
// mg/L)" when they differ, else the deck's unit, that of CINJ.
std::string concentration_unit_text(const MeasuredData& data, const std::vector<Tracer>& tracers) {
  std::vector<std::string> units;
  bool alike = true;
  for (const Tracer tracer : tracers) {
    units.push_back(data.unit(tracer));
    // Comparing each unit with the first is enough to find out whether all are the same.
    alike = alike && units.back() == units.front();
  }
  // The empty list is tested first because front() needs an element. Units that agree on being
  // empty mean that no column named one.
  if (units.empty() || (alike && units.front().empty())) return "(CINJ's unit)";
  if (alike) return "(" + units.front() + ")";
  std::string text;
  for (std::size_t k = 0; k < tracers.size(); ++k) {
    // Units "ppm" and "" do not agree, so the second tracer is listed with "the deck's unit"
    // instead of a blank.
    text += (k == 0 ? "" : ", ") + std::string(tracer_name(tracers[k])) + " in " +
            (units[k].empty() ? "the deck's unit" : units[k]);
  }
  return "(" + text + ")";
}

// The fitted values at 5 significant digits with their intervals, two to a
// line, which the chart's width holds, then the misfit.
std::vector<std::string> fit_caption(const FitOutcome& outcome) {
  std::vector<std::string> caption;
  if (!outcome.fit) return caption;
  std::string values = "fitted:";
  for (std::size_t j = 0; j < outcome.fit->values.size(); ++j) {
    const FittedValue& v = outcome.fit->values[j];
    // Five values make lines of two, two and one: full lines are pushed at j = 2 and j = 4, the
    // last one after the loop. The seven spaces match the width of "fitted:", so the values line
    // up.
    if (j > 0 && j % kValuesPerLine == 0) {
      caption.push_back(values);
      values = "       ";
    }
    values += " " + v.parameter.name + " = " + significant_text(v.value, 5);
    // A value without a standard error has no interval to show and stands alone.
    if (v.standard_error) {
      values += " (" + significant_text(v.low, 4) + " .. " + significant_text(v.high, 4) + ")";
    }
  }
  caption.push_back(values);
  caption.push_back("residual RMS " + significant_text(outcome.fit->rms, 4) + ", " +
                    std::to_string(outcome.fit->iterations) + " iterations, " +
                    std::to_string(outcome.forward_runs) + " forward runs");
  return caption;
}

}  // namespace

std::vector<Chart> fit_charts(const FitOutcome& outcome) {
  const MeasuredData& data = outcome.data;
  std::vector<Tracer> tracers;
  // The order of kMeasuredTracers sets the order of the series. A tracer without values gets no
  // curve and has no say in the unit text.
  for (const Tracer tracer : kMeasuredTracers) {
    if (data.count(tracer) > 0) tracers.push_back(tracer);
  }
  const std::string unit = concentration_unit_text(data, tracers);
  const XAxis x(outcome);
  Chart response;
  response.title = "measured and fitted response";
  response.x_label = x.label;
  response.y_label = "produced concentration " + unit;
  Chart residuals;
  residuals.title = "residuals: measured - fitted";
  residuals.x_label = x.label;
  residuals.y_label = "residual " + unit;
  residuals.plot_height = kResidualPlotHeight;
  residuals.joined = true;
  bool start_shown = false;
  for (const Tracer tracer : tracers) {
    const std::string label = data.label(tracer);
    const char* color = tracer_color(tracer);
    const TracerModel fitted(outcome.fitted_response(), outcome.fitted_adjustment, tracer);
    if (outcome.fit) {
      // One legend entry stands for every tracer's start.
      response.series.push_back(x.on_it(ChartSeries{
          start_shown ? "" : "start of the fit", palette::kReference, SeriesStyle::kDashed,
          TracerModel(outcome.start_response(), outcome.start_adjustment, tracer).points()}));
      start_shown = true;
    }
    response.series.push_back(
        x.on_it(ChartSeries{label + " fitted", color, SeriesStyle::kLine, fitted.points()}));
    ChartSeries measured = measured_series(data, tracer);
    measured.label = label + " measured";
    measured.color = color;
    // The colours of the panel above name the tracers.
    ChartSeries misfit{"", color, SeriesStyle::kMarkers, {}};
    // The model is looked up by volume, so this has to run while the measured points are still in
    // bbl, before they are moved out and rescaled below.
    for (const auto& [volume, value] : measured.points) {
      misfit.points.emplace_back(volume, value - fitted.at(volume));
    }
    response.series.push_back(x.on_it(std::move(measured)));
    residuals.series.push_back(x.on_it(std::move(misfit)));
  }
  residuals.caption = fit_caption(outcome);
  return {response, residuals};
}

std::vector<Chart> scan_charts(const ScanGrid& grid, const std::vector<ScanPoint>& points,
                               const MeasuredData& data) {
  // One B value is enough to choose B; the curves, the title and the measured points all follow
  // this choice.
  const Tracer tracer = data.count(Tracer::kB) > 0 ? Tracer::kB : Tracer::kA;
  Chart family;
  family.title = std::string(tracer_name(tracer)) + " for each " + grid.parameter.name +
                 " of the scan, over the measured points";
  family.x_label = kVolumeLabel;
  family.y_label = std::string(tracer_name(tracer)) + " produced concentration";
  Chart misfit;
  misfit.title = "misfit over " + grid.parameter.name;
  misfit.x_label = grid.parameter.name;
  misfit.y_label = "residual RMS";
  misfit.include_zero = false;
  ChartSeries rms{"", palette::kFitted, SeriesStyle::kLine, {}};
  for (std::size_t i = 0; i < points.size(); ++i) {
    const ScanPoint& p = points[i];
    // A failed point is left out of both charts but still counts in the colour scale, so colours
    // stay tied to the place in the grid: with five points and the second one failed, the third
    // keeps the middle colour.
    if (!p.ok) continue;
    family.series.push_back(
        ChartSeries{grid.parameter.name + " = " + shortest_text(static_cast<float>(p.value)),
                    family_color(i, points.size()), SeriesStyle::kLine,
                    tracer == Tracer::kB ? p.b_curve : p.a_curve});
    rms.points.emplace_back(p.value, p.rms);
  }
  family.series.push_back(measured_series(data, tracer));
  // The copy must be taken before rms is moved away. The same points are drawn twice, as a line
  // and as markers.
  ChartSeries markers = rms;
  markers.style = SeriesStyle::kMarkers;
  misfit.series.push_back(std::move(rms));
  misfit.series.push_back(std::move(markers));
  return {family, misfit};
}

}  // namespace swctt
