/*
 * Builds the CSV texts of a fit and of a scan in memory, row by row, and leaves writing them to
 * the caller. In the fit's table the measured cells come from the data and the fitted ones from a
 * model per tracer, evaluated at the row's volume. Header and rows test the same flags, so their
 * columns stay in step.
 */
#include "fit/outputs/tables.h"

#include "fit/model/model_curve.h"
#include "fit/model/model_response.h"
#include "output/number_text.h"

namespace swctt {

std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string quoted = "\"";
  // The text 5" pipe, cut becomes "5"" pipe, cut" with the outer quotes.
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string fit_csv(const FitOutcome& outcome) {
  const MeasuredData& data = outcome.data;
  const bool cover = data.has_c;
  const bool time = data.axis != MeasuredAxis::kVolume;
  // The cover tracer has to stay last: models[t] belongs to tracers[t], and it is the one that may
  // lack a model.
  std::vector<Tracer> tracers{Tracer::kA, Tracer::kB};
  if (cover) tracers.push_back(Tracer::kC);
  std::vector<TracerModel> models;
  for (const Tracer tracer : tracers) {
    // A tracer without measured values has no model run to read (the cover's).
    if (tracer != Tracer::kC || outcome.fitted_cover) {
      models.emplace_back(outcome.fitted_response(), outcome.fitted_adjustment, tracer);
    }
  }
  std::string text = "QCUM_bbl,CA_measured,CA_fitted,CB_measured,CB_fitted";
  if (cover) text += ",CC_measured,CC_fitted";
  if (time) text += ",time_days";
  text += '\n';
  for (std::size_t i = 0; i < data.points.size(); ++i) {
    const MeasuredPoint& p = data.points[i];
    text += double_text(p.volume);
    for (std::size_t t = 0; t < tracers.size(); ++t) {
      const std::optional<double>& measured = data.value(i, tracers[t]);
      text += ',' + (measured ? double_text(*measured) : std::string());
      // Without a cover run there are two models for three tracers, so t = 2 gives an empty cell
      // and the row keeps its width.
      text += ',' + (t < models.size() ? double_text(models[t].at(p.volume)) : std::string());
    }
    if (time) text += ',' + double_text(p.time);
    text += '\n';
  }
  return text;
}

std::string scan_csv(const ScanGrid& grid, const std::vector<ScanPoint>& points) {
  std::string text = grid.parameter.name + ",sum_of_squares,residual_rms,failure\n";
  for (const ScanPoint& p : points) {
    text += shortest_text(static_cast<float>(p.value));
    text += ',' + (p.ok ? double_text(p.sum_of_squares) : std::string());
    text += ',' + (p.ok ? double_text(p.rms) : std::string());
    // The failure is free text, the one cell here that may need quoting.
    text += ',' + csv_field(p.failure);
    text += '\n';
  }
  return text;
}

}  // namespace swctt
