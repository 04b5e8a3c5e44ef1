#include "cli/response_chart.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <utility>
#include <vector>

#include "analysis/tail.h"
#include "output/beta_text.h"
#include "output/number_text.h"
#include "output/palette.h"
#include "state/precision.h"
#include "state/run_state.h"

namespace swctt {

namespace {

constexpr int kTailPoints = 48;
// A tail that starts below this share of the chart's highest value is hard to
// see at the chart's scale and gets an inset.
constexpr double kVisibleShare = 0.03;

float amount_of(const ResponseStep& r, Tracer tracer) {
  return tracer == Tracer::kA ? r.CAQ : r.CBQ;
}

std::optional<float> concentration_of(const ResponseStep& r, Tracer tracer) {
  return tracer == Tracer::kA ? r.CAAVE : r.CBAVE;
}

ChartSeries response_series(const DataSetResult& d, Tracer tracer) {
  ChartSeries s;
  s.label = tracer == Tracer::kA ? "CA(AVE), tracer A" : "CB(AVE), tracer B";
  s.color = tracer == Tracer::kA ? palette::kTracerA : palette::kTracerB;
  for (const ResponseStep& r : d.response) {
    // A step without volume has no mean concentration and is left out.
    if (const auto c = concentration_of(r, tracer)) s.points.emplace_back(r.QCUM, *c);
  }
  return s;
}

// The falling tail from the last step on, as a concentration (amount per bbl
// over 5.615, as CAAVE and CBAVE are).
ChartSeries tail_series(const ExponentialTail& fit, double Q, Tracer tracer) {
  ChartSeries s;
  s.label = tracer == Tracer::kA ? "tail of A, exponential" : "tail of B, exponential";
  s.color = tracer == Tracer::kA ? palette::kTracerA : palette::kTracerB;
  s.style = SeriesStyle::kDashed;
  const double c1 = static_cast<double>(fit.C1) / static_cast<double>(kFt3PerBblAverages);
  const double xlam = to_real(fit.xlam);
  for (int i = 0; i <= kTailPoints; ++i) {
    const double dq = kTailSpan * xlam * i / kTailPoints;
    s.points.emplace_back(Q + dq, c1 * std::exp(-dq / xlam));
  }
  return s;
}

// The dashed tails of a continued data set, their decay volumes in the
// caption, and, when the tails are too small to see on the chart's scale, an
// inset with the last steps and the tails on a log scale.
void add_tails(const DataSetResult& d, Chart& chart) {
  if (!d.continued_beta) return;
  std::string note;
  double longest = 0;  // the largest decay volume drawn
  double start = 0;    // the largest concentration a drawn tail starts at
  std::vector<ChartSeries> tails;
  for (Tracer tracer : {Tracer::kA, Tracer::kB}) {
    const auto fit = exponential_tail(d, tracer);
    if (!fit) continue;
    const float XLAM = to_real(fit->xlam);
    note += std::string(note.empty() ? "" : ", ") + "XLAM " + (tracer == Tracer::kA ? "A" : "B") +
            " = " + significant_text(XLAM, 5) + " bbl";
    if (XLAM > 0) {
      tails.push_back(tail_series(*fit, d.response.back().QCUM, tracer));
      longest = std::max(longest, static_cast<double>(XLAM));
      start = std::max(start, tails.back().points.front().second);
    } else {
      note += " (rising, not drawn)";
    }
  }
  if (note.empty()) return;
  chart.caption.push_back("dashed: the exponential tail beyond the last step, drawn over " +
                          significant_text(kTailSpan, 5) + " XLAM (" + note + ")");
  if (tails.empty()) return;
  double peak = 0;
  for (const ChartSeries& s : chart.series) {
    for (const auto& point : s.points) peak = std::max(peak, point.second);
  }
  chart.series.insert(chart.series.end(), tails.begin(), tails.end());
  if (start >= kVisibleShare * peak) return;
  ChartInset inset;
  inset.title = "last steps and tail, log scale";
  inset.series = chart.series;
  const double q = d.response.back().QCUM;
  inset.x_min = std::max(static_cast<double>(d.response.front().QCUM), q - 4 * longest);
  inset.x_max = q + kTailSpan * longest;
  chart.inset = inset;
}

// A mean-volume marker; a volume without a value (no tracer produced) has none.
void add_marker(Chart& chart, double x, std::string label, const char* color) {
  if (std::isfinite(x)) chart.markers.push_back({x, std::move(label), color});
}

}  // namespace

std::optional<ExponentialTail> exponential_tail(const DataSetResult& d, Tracer tracer) {
  const std::size_t n = d.response.size();
  if (n < 2) return std::nullopt;
  const ResponseStep& last = d.response[n - 1];
  const ResponseStep& before = d.response[n - 2];
  return fit_exponential_tail(amount_of(before, tracer), before.QSTEP, before.QCUM,
                              amount_of(last, tracer), last.QSTEP, last.QCUM);
}

Chart response_chart(const DataSetResult& d, const std::string& deck) {
  Chart chart;
  chart.title = "Data set " + std::to_string(d.number) + " of " +
                std::filesystem::path(deck).filename().string() +
                ": produced tracer concentrations";
  chart.x_label = "cumulative produced volume QCUM (bbl)";
  chart.y_label = "mean produced concentration (unit of CINJ)";
  chart.caption.push_back(beta_text(d));
  if (d.refused) return chart;

  chart.series.push_back(response_series(d, Tracer::kA));
  chart.series.push_back(response_series(d, Tracer::kB));
  const std::size_t steps = d.response.size();
  chart.caption.push_back("PARTK = " + significant_text(d.inputs.PARTK, 5) + "; " +
                          std::to_string(steps) +
                          (steps == 1 ? " production step of " : " production steps of ") +
                          significant_text(d.inputs.DT, 5) + " days");
  add_tails(d, chart);
  if (d.QBARA && d.QBARB) {
    add_marker(chart, *d.QBARA, "QBAR A = " + significant_text(*d.QBARA, 5) + " bbl",
               palette::kTracerMarkA);
    add_marker(chart, *d.QBARB, "QBAR B = " + significant_text(*d.QBARB, 5) + " bbl",
               palette::kTracerMarkB);
  } else {
    // Without a continuation: the mean volumes of the produced response alone.
    const double mean_a = static_cast<double>(d.SUMQA) / static_cast<double>(d.SUMA);
    const double mean_b = static_cast<double>(d.SUMQB) / static_cast<double>(d.SUMB);
    add_marker(chart, mean_a,
               "mean volume of A = " + significant_text(mean_a, 5) + " bbl (no tail)",
               palette::kTracerMarkA);
    add_marker(chart, mean_b,
               "mean volume of B = " + significant_text(mean_b, 5) + " bbl (no tail)",
               palette::kTracerMarkB);
  }
  return chart;
}

}  // namespace swctt
