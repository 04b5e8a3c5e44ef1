/*
 * Turns findings into ordered JSON objects that all carry the same keys, with null where a value
 * does not apply.
 */
#include "check/diagnostic_json.h"

#include <cmath>

#include "check/diagnostics.h"

namespace swctt {

namespace {

using Json = nlohmann::ordered_json;

// JSON has no NaN or infinity, so such a value becomes null.
Json number(double value) { return std::isfinite(value) ? Json(value) : Json(); }

}  // namespace

Json diagnostic_json(const Diagnostic& d) {
  Json figures = Json::object();
  // Figures are keyed by name, so a repeated name would keep only its last value.
  for (const Figure& f : d.figures) figures[f.name] = number(f.value);
  return Json{
      {"code", d.code},
      {"severity", d.severity == Severity::kWarning ? "warning" : "note"},
      {"layer", d.layer > 0 ? Json(d.layer) : Json()},
      {"LAYER", d.layer > 0 ? Json(d.LAYER) : Json()},
      {"message", d.message},
      {"advice", d.advice.empty() ? Json() : Json(d.advice)},
      {"figures", figures},
  };
}

Json diagnostics_json(const std::vector<Diagnostic>& findings) {
  Json list = Json::array();
  for (const Diagnostic& f : findings) list.push_back(diagnostic_json(f));
  return list;
}

Json warnings_json(const DataSetResult& d) { return diagnostics_json(warnings(d)); }

}  // namespace swctt
