#include "fit/outputs/charts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "fit/model/model_curve.h"
#include "fit/model/model_response.h"
#include "output/number_text.h"

namespace swctt {

namespace {

constexpr std::size_t kValuesPerLine = 2;
constexpr const char* kVolumeLabel = "cumulative produced volume (bbl)";
constexpr const char* kMeasuredColor = "#222222";
constexpr const char* kFittedColor = "#d62728";
constexpr const char* kStartColor = "#7f7f7f";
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
  const double t = n < 2 ? 0 : static_cast<double>(i) / static_cast<double>(n - 1);
  const double place = t * static_cast<double>(kFamily.size() - 1);
  const std::size_t low = std::min(static_cast<std::size_t>(place), kFamily.size() - 2);
  const double f = place - static_cast<double>(low);
  std::array<char, 8> text{};
  int rgb[3];
  for (int c = 0; c < 3; ++c) {
    rgb[c] = static_cast<int>(std::lround(kFamily[low][c] * (1 - f) + kFamily[low + 1][c] * f));
  }
  std::snprintf(text.data(), text.size(), "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
  return text.data();
}

ChartSeries measured_series(const MeasuredData& data, Tracer tracer) {
  ChartSeries s{"measured", kMeasuredColor, SeriesStyle::kMarkers, {}};
  for (std::size_t i = 0; i < data.points.size(); ++i) {
    if (const auto& value = data.value(i, tracer))
      s.points.emplace_back(data.points[i].volume, *value);
  }
  return s;
}

std::string tracer_title(Tracer tracer) {
  return tracer == Tracer::kA   ? "tracer A (partitioning)"
         : tracer == Tracer::kB ? "tracer B (product)"
                                : "cover tracer (neither partitions nor reacts)";
}

// The charts of data on a time axis show the time: a volume over QPTOT
// (bbl/day), in the data's own unit.
struct XAxis {
  std::string label = kVolumeLabel;
  double per_bbl = 1;

  explicit XAxis(const FitOutcome& outcome) {
    const MeasuredAxis axis = outcome.data.axis;
    // Only times placed at QPTOT map back to the volume; a rate log's do not.
    if (axis == MeasuredAxis::kVolume || !(outcome.QPTOT > 0) ||
        outcome.data.placed_by != VolumeSource::kProductionRate)
      return;
    const bool hours = axis == MeasuredAxis::kHours;
    label = hours ? "hours since the production start" : "days since the production start";
    per_bbl = (hours ? 24 : 1) / outcome.QPTOT;
  }
  ChartSeries on_it(ChartSeries s) const {
    for (auto& point : s.points) point.first *= per_bbl;
    return s;
  }
};

}  // namespace

std::vector<Chart> fit_charts(const FitOutcome& outcome) {
  std::vector<std::string> caption;
  if (outcome.fit) {
    // Two values a line, which the chart's width holds.
    std::string values = "fitted:";
    for (std::size_t j = 0; j < outcome.fit->values.size(); ++j) {
      const FittedValue& v = outcome.fit->values[j];
      if (j > 0 && j % kValuesPerLine == 0) {
        caption.push_back(values);
        values = "       ";
      }
      values += " " + v.parameter.name + " = " + shortest_text(static_cast<float>(v.value));
      if (v.standard_error) values += " (" + interval_text(v.low, v.high) + ")";
    }
    caption.push_back(values);
    caption.push_back("residual RMS " + significant_text(outcome.fit->rms, 4) + ", " +
                      std::to_string(outcome.fit->iterations) + " iterations, " +
                      std::to_string(outcome.forward_runs) + " forward runs");
  }
  const XAxis x(outcome);
  std::vector<Chart> charts;
  for (const Tracer tracer : kMeasuredTracers) {
    if (outcome.data.count(tracer) == 0) continue;
    Chart chart;
    chart.title =
        std::string(tracer_name(tracer)) + ", " + tracer_title(tracer) + ": measured and fitted";
    chart.x_label = x.label;
    chart.y_label = std::string(tracer_name(tracer)) + " produced concentration";
    chart.series.push_back(x.on_it(ChartSeries{
        "start of the fit", kStartColor, SeriesStyle::kDashed,
        TracerModel(outcome.start_response(), outcome.start_adjustment, tracer).points()}));
    chart.series.push_back(x.on_it(ChartSeries{
        "fitted", kFittedColor, SeriesStyle::kLine,
        TracerModel(outcome.fitted_response(), outcome.fitted_adjustment, tracer).points()}));
    chart.series.push_back(x.on_it(measured_series(outcome.data, tracer)));
    chart.caption = caption;
    charts.push_back(std::move(chart));
  }
  return charts;
}

std::vector<Chart> scan_charts(const ScanGrid& grid, const std::vector<ScanPoint>& points,
                               const MeasuredData& data) {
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
  ChartSeries rms{"", kFittedColor, SeriesStyle::kLine, {}};
  for (std::size_t i = 0; i < points.size(); ++i) {
    const ScanPoint& p = points[i];
    if (!p.ok) continue;
    family.series.push_back(
        ChartSeries{grid.parameter.name + " = " + shortest_text(static_cast<float>(p.value)),
                    family_color(i, points.size()), SeriesStyle::kLine,
                    tracer == Tracer::kB ? p.b_curve : p.a_curve});
    rms.points.emplace_back(p.value, p.rms);
  }
  family.series.push_back(measured_series(data, tracer));
  ChartSeries markers = rms;
  markers.style = SeriesStyle::kMarkers;
  misfit.series.push_back(std::move(rms));
  misfit.series.push_back(std::move(markers));
  return {family, misfit};
}

}  // namespace swctt
