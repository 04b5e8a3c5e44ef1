/*
 * Turns one field run, or a drifted run and its driftless twin, into a chart of produced
 * concentrations over injected ones. Each tracer becomes a series against cumulative volume, with
 * the second run dashed in the same colours. The caption then collects the calculated BETAs, the
 * grid around the well and the notes on lost tracer.
 */
#include "cli/field_chart.h"

#include <filesystem>
#include <optional>

#include "cli/field_outputs.h"
#include "field/field_beta.h"
#include "output/number_text.h"

namespace swctt {

namespace {

constexpr const char* kColorA = "#1f5fb4";
constexpr const char* kColorB = "#d6402b";
constexpr const char* kColorC = "#2a9d3f";

// One tracer's produced concentration over `injected`, step by step at the
// step's end volume; steps that produced no water are left out.
ChartSeries series(const FieldResult& r, std::optional<double> FieldStep::*tracer, double injected,
                   std::string label, const char* color, SeriesStyle style) {
  ChartSeries s{std::move(label), color, style, {}};
  for (const FieldStep& step : r.response) {
    const std::optional<double>& c = step.*tracer;
    // An optional without a value adds no point. A concentration of 25 with 100 injected is
    // plotted at 0.25.
    if (c) s.points.emplace_back(step.QCUM, *c / injected);
  }
  return s;
}

void add_tracers(Chart& chart, const FieldResult& r, const std::string& suffix, SeriesStyle style) {
  const double CINJ = r.inputs.CINJ;
  // C is scaled by its own injected concentration. A and B both use CINJ, since B forms from the
  // injected ester and has no injected concentration of its own.
  chart.series.push_back(series(r, &FieldStep::CCAVE, r.cover_concentration,
                                "C, cover tracer" + suffix, kColorC, style));
  chart.series.push_back(series(r, &FieldStep::CBAVE, CINJ, "B, alcohol" + suffix, kColorB, style));
  chart.series.push_back(series(r, &FieldStep::CAAVE, CINJ, "A, ester" + suffix, kColorA, style));
}

// "calculated BETA = x (SOR = y)", 7 significant digits.
std::string calculated_text(const FieldResult& r) {
  if (!r.calculated_beta) return "no BETA: the response holds no A or no B";
  // A BETA can exist without an SOR, so the missing SOR is put in words instead of being
  // dereferenced.
  const std::optional<double> sor = field_sor(*r.calculated_beta, r.inputs.PARTK);
  return "calculated BETA = " + significant_text(*r.calculated_beta, 7) +
         (sor ? " (SOR = " + significant_text(*sor, 7) + ")" : std::string(" (SOR undefined)"));
}

}  // namespace

Chart field_response_chart(const FieldResult& r, const FieldResult* without_drift,
                           const std::string& deck, int number) {
  Chart chart;
  chart.title = "Data set " + std::to_string(number) + " of " +
                std::filesystem::path(deck).filename().string() +
                ": produced tracer concentrations, field model";
  chart.x_label = "cumulative produced volume QCUM (bbl)";
  chart.y_label = "produced concentration / injected";
  // The suffix is added only when there is a second run to tell apart; a single run keeps the
  // plain labels.
  add_tracers(chart, r, without_drift ? ", drifted" : "", SeriesStyle::kLine);
  if (without_drift) {
    add_tracers(chart, *without_drift, ", without drift", SeriesStyle::kDashed);
    chart.caption.push_back("drifted: " + calculated_text(r));
    chart.caption.push_back("without drift (dashed): " + calculated_text(*without_drift));
  } else {
    chart.caption.push_back(calculated_text(r));
  }
  // Zero sectors means a run along one radius, which gets no line. The first layer's cell count
  // stands for all layers, hence the check for an empty list before layers[0].
  if (r.sectors > 0 && !r.layers.empty()) {
    chart.caption.push_back("around the well: " + std::to_string(r.layers[0].grid.cells) +
                            " cells x " + std::to_string(r.sectors) + " sectors per layer");
  }
  for (const std::string& note : lost_tracer_notes(number, r)) chart.caption.push_back(note);
  return chart;
}

}  // namespace swctt
