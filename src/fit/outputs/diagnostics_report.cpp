/*
 * Gathers the signs that a fit should not be taken at face value and writes them as text lines or
 * JSON. fit_diagnostics() recomputes the residuals at the fitted response, has them tested, and
 * merges the warnings of several checks into one list. The printing functions format that result
 * and compute no statistics of their own.
 */
#include "fit/outputs/diagnostics_report.h"

#include "cli/field_outputs.h"
#include "field/field_test.h"
#include "output/number_text.h"

namespace swctt {

FitDiagnostics fit_diagnostics(const FitOutcome& outcome) {
  FitDiagnostics diagnostics;
  // Without a fit there is no fitted response to test, so the result stays empty.
  if (!outcome.fit) return diagnostics;
  diagnostics.warnings = bound_warnings(*outcome.fit);
  const Misfit misfit(outcome.data, outcome.weights, outcome.cover);
  // The misfit writes through a bare pointer, so the buffer must have its full size beforehand. It
  // is built from the outcome's own data, weights and cover settings.
  std::vector<double> residuals(misfit.size());
  misfit.residuals(outcome.fitted_response(), outcome.fitted_adjustment, residuals.data());
  diagnostics.residuals = diagnose_residuals(misfit, residuals, outcome.data);
  const std::vector<std::string>& systematic = diagnostics.residuals.warnings;
  // These warnings are copied, so they stay in the residual diagnostics as well. The list runs in
  // a fixed order: bounds, residuals, drift, layers.
  diagnostics.warnings.insert(diagnostics.warnings.end(), systematic.begin(), systematic.end());
  // A drift that carries the bank far makes the fit lean on the model's
  // form of the drift.
  const DeckValues& fitted = outcome.fitted_deck;
  if (fitted.field && fitted.field->schedule.has_drift) {
    if (const std::optional<std::string> w = drift_reach_warning(fitted, fitted.field->schedule)) {
      diagnostics.warnings.push_back("the fitted drift: " + *w);
    }
  }
  // The comparison is kept whichever way it went, because the printed report shows it either way;
  // a warning is added just when the layers' own values win.
  diagnostics.layer_sors = outcome.layer_sors;
  if (outcome.layer_sors && outcome.layer_sors->prefers_layers) {
    diagnostics.warnings.push_back(outcome.layer_sors->warning);
  }
  return diagnostics;
}

std::string layer_sor_text(const LayerSorCheck& check) {
  // A failed comparison ends here with its reason, before any of its numbers are read.
  if (!check.failure.empty()) return "each layer's own SOR: not compared (" + check.failure + ")";
  std::string text = "each layer's own SOR:";
  for (std::size_t n = 0; n < check.sors.size() && n < check.names.size(); ++n) {
    text += " " + check.names[n] + " " + significant_text(check.sors[n], 5);
  }
  // The verdict comes from prefers_layers and is not worked out again from the two AIC values.
  // When it is false, the text names the margin that was not exceeded.
  return text + "; AIC " + significant_text(check.aic_layers, 7) + " against " +
         significant_text(check.aic_shared, 7) + " with one SOR (" +
         (check.prefers_layers
              ? "the layers' own preferred"
              : "no better by more than " + significant_text(kLayerSorAicMargin, 3)) +
         ")";
}

void print_diagnostics(std::ostream& out, const FitDiagnostics& diagnostics) {
  // The layers' line does not depend on the tracers and is printed even when no tracer was tested.
  if (diagnostics.layer_sors) out << layer_sor_text(*diagnostics.layer_sors) << '\n';
  for (const TracerResidualTests& t : diagnostics.residuals.tracers) {
    out << "residual tests of " << t.label << " (" << t.count << " values): " << t.runs.runs
        << " runs (about " << significant_text(t.runs.expected, 3)
        << " expected, p = " << significant_text(t.runs.p_too_few, 2) << "), lag-1 autocorrelation "
        << significant_text(t.lag1, 2) << " (p = " << significant_text(t.lag1_p, 2)
        << "), Durbin-Watson " << significant_text(t.durbin_watson, 3)
        << ", trend t = " << significant_text(t.trend.t, 3)
        << " (p = " << significant_text(t.trend.p, 2) << ")"
        << (t.stretches || t.trending ? ": systematic" : "") << '\n';
  }
}

// Numbers go out unrounded, with the trend's slope added, which the text leaves out. The layers'
// comparison has no key here and shows up just through its warning. "systematic" follows the same
// condition as the text's ending.
nlohmann::json diagnostics_json(const FitDiagnostics& diagnostics) {
  nlohmann::json tracers = nlohmann::json::array();
  for (const TracerResidualTests& t : diagnostics.residuals.tracers) {
    tracers.push_back({{"tracer", tracer_name(t.tracer)},
                       {"label", t.label},
                       {"values", t.count},
                       {"runs", t.runs.runs},
                       {"expected_runs", t.runs.expected},
                       {"runs_p", t.runs.p_too_few},
                       {"lag1_autocorrelation", t.lag1},
                       {"lag1_p", t.lag1_p},
                       {"durbin_watson", t.durbin_watson},
                       {"trend_per_bbl", t.trend.slope},
                       {"trend_t", t.trend.t},
                       {"trend_p", t.trend.p},
                       {"systematic", t.stretches || t.trending}});
  }
  return {
      {"level", kSystematicLevel}, {"residual_tests", tracers}, {"warnings", diagnostics.warnings}};
}

}  // namespace swctt
