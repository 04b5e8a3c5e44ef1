/*
 * Builds findings, formats their figures and holds small calculations that rules share. A layer's
 * finding starts as a data set's finding and gains the layer's two numbers; least_holding searches
 * a predicate by doubling, then by bisection.
 */
#include "check/rule_support.h"

#include <cmath>
#include <utility>

#include "output/number_text.h"
#include "state/run_state.h"

namespace swctt::check_rules {

Diagnostic data_set_finding(const DataSetResult& d, std::string code, Severity severity,
                            std::string message, std::string advice, std::vector<Figure> figures) {
  Diagnostic f;
  f.code = std::move(code);
  f.severity = severity;
  f.data_set = d.number;
  f.message = std::move(message);
  f.advice = std::move(advice);
  f.figures = std::move(figures);
  return f;
}

Diagnostic layer_finding(const DataSetResult& d, std::size_t layer, std::string code,
                         Severity severity, std::string message, std::string advice,
                         std::vector<Figure> figures) {
  Diagnostic f = data_set_finding(d, std::move(code), severity, std::move(message),
                                  std::move(advice), std::move(figures));
  // The place counts from 0, the reported layer from 1.
  f.layer = static_cast<std::int32_t>(layer + 1);
  f.LAYER = d.layers[layer].inputs.LAYER;
  return f;
}

std::string figure(double value) { return significant_text(value, 4); }

std::string percent(double share) { return significant_text(share * 100, 3) + " %"; }

double slug_steps_injected(const LayerFacts& facts) {
  if (facts.NINJ <= 0) return 0;
  if (facts.slug_steps >= facts.NINJ) return facts.NINJ - 0.5;
  return facts.slug_steps;
}

double slug_amount(const DataSetResult& d, const LayerResult& layer, double days) {
  return static_cast<double>(d.inputs.CINJ) * static_cast<double>(layer.QINJ) *
         static_cast<double>(kFt3PerBbl) * days;
}

double sor_of(double beta, double partk) { return beta / (partk + beta); }

double least_holding(const std::function<bool(double)>& holds, double low, double high) {
  // low itself is never tested, so the caller must know that it fails, and high must start above 0
  // or doubling would not move it. If holds begins at 5, the pair 0 and 1 becomes 4 and 8, then 6
  // and 5 are tried as the upper end.
  while (!holds(high)) {
    low = high;
    high *= 2;
    if (high > 1e6) return std::nan("");
  }
  while (high - low > 1e-3 * high) {
    const double middle = (low + high) / 2;
    (holds(middle) ? high : low) = middle;
  }
  return high;
}

}  // namespace swctt::check_rules
