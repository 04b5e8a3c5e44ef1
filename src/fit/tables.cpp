/*
 * Builds CSV text for two results: the measured points beside the fitted curves, and the points of
 * a parameter scan. A missing measurement or a failed scan point leaves its field empty, so that
 * later columns keep their place.
 */
#include "fit/tables.h"

#include "fit/model_curve.h"
#include "output/number_text.h"

namespace swctt {

namespace {

// A CSV field: quoted, with inner quotes doubled, when it holds a comma or a quote.
std::string csv_field(const std::string& text) {
  // A line break forces quotes too, as it would otherwise end the row.
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

}  // namespace

std::string fit_csv(const MeasuredData& data, const DataSetResult& fitted) {
  const ModelCurve a(fitted, Tracer::kA);
  const ModelCurve b(fitted, Tracer::kB);
  std::string text = "QCUM_bbl,CA_measured,CA_fitted,CB_measured,CB_fitted\n";
  for (const MeasuredPoint& p : data.points) {
    text += double_text(p.volume);
    text += ',' + (p.a ? double_text(*p.a) : std::string());
    // The curve is taken at the point's own volume, so a fitted value is written even where the
    // measured one is missing.
    text += ',' + double_text(a.at(p.volume));
    text += ',' + (p.b ? double_text(*p.b) : std::string());
    text += ',' + double_text(b.at(p.volume));
    text += '\n';
  }
  return text;
}

std::string scan_csv(const ScanGrid& grid, const std::vector<ScanPoint>& points) {
  std::string text = grid.parameter.name + ",sum_of_squares,residual_rms,failure\n";
  for (const ScanPoint& p : points) {
    // Narrowed to float first, so digits beyond float precision do not reach the table.
    text += shortest_text(static_cast<float>(p.value));
    text += ',' + (p.ok ? double_text(p.sum_of_squares) : std::string());
    text += ',' + (p.ok ? double_text(p.rms) : std::string());
    text += ',' + csv_field(p.failure);
    text += '\n';
  }
  return text;
}

}  // namespace swctt
