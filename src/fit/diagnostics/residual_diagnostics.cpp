/*
 * Looks for structure left in a fit's residuals and words warnings about it. Residuals are split
 * by tracer, freed of their weights and put through tests of sign runs, neighbour correlation and
 * trend with volume; a p-value under the shared level raises a warning. A separate check reports
 * fitted values that stopped on a bound.
 */
#include "fit/diagnostics/residual_diagnostics.h"

#include "output/number_text.h"

namespace swctt {

namespace {

constexpr std::size_t kFewestTested = 10;
constexpr const char* kAdvice =
    "the model does not describe these data; consider the field model, drift, a rate log";

// Tiny values are cut off, so 0.00003 reads "p < 0.0001" while 0.034 reads "p = 0.034".
std::string p_text(double p) { return p < 1e-4 ? "p < 0.0001" : "p = " + significant_text(p, 2); }

// Call it only when at least one of the two flags is set, otherwise the sentence has no finding.
// With both set, the findings are joined by "and".
std::string warning_of(const TracerResidualTests& t) {
  std::string what;
  if (t.stretches) {
    what = "run in long stretches of one sign (" + std::to_string(t.runs.runs) +
           " runs where about " + significant_text(t.runs.expected, 3) + " are expected, " +
           "runs test " + p_text(t.runs.p_too_few) + "; lag-1 autocorrelation " +
           significant_text(t.lag1, 2) + ", " + p_text(t.lag1_p) + ", Durbin-Watson " +
           significant_text(t.durbin_watson, 3) + ")";
  }
  if (t.trending) {
    what += std::string(what.empty() ? "" : " and ") +
            "trend with the produced volume (t = " + significant_text(t.trend.t, 3) + ", " +
            p_text(t.trend.p) + ")";
  }
  return "the residuals of " + t.label + " " + what + ": " + kAdvice;
}

}  // namespace

ResidualDiagnostics diagnose_residuals(const Misfit& misfit, std::span<const double> residuals,
                                       const MeasuredData& data) {
  ResidualDiagnostics result;
  for (const Tracer tracer : kMeasuredTracers) {
    std::vector<double> volumes, values;
    const double weight = misfit.weights().of(tracer);
    for (std::size_t i = 0; i < misfit.size() && i < residuals.size(); ++i) {
      if (misfit.tracer(i) != tracer) continue;
      volumes.push_back(misfit.volume(i));
      // Dividing by the weight brings the residual back to concentration units: 0.6 at weight 2
      // becomes 0.3. The points keep the misfit's order, on which the runs and lag-1 tests depend.
      values.push_back(residuals[i] / weight);
    }
    // A tracer with too few points is left out of the results altogether, not listed as passing.
    if (values.size() < kFewestTested) continue;
    TracerResidualTests t;
    t.tracer = tracer;
    t.label = data.label(tracer);
    t.count = values.size();
    t.runs = runs_test(values);
    t.lag1 = lag1_autocorrelation(values);
    t.lag1_p = lag1_p_positive(t.lag1, values.size());
    t.durbin_watson = durbin_watson(values);
    t.trend = linear_trend(volumes, values);
    // Either test is enough. A runs p-value of 0.0004 sets the flag even if the autocorrelation
    // looks ordinary.
    t.stretches = t.runs.p_too_few < kSystematicLevel || t.lag1_p < kSystematicLevel;
    t.trending = t.trend.p < kSystematicLevel;
    // The warning is worded before the tests are moved into the result, since the move may empty
    // the label.
    if (t.stretches || t.trending) result.warnings.push_back(warning_of(t));
    result.tracers.push_back(std::move(t));
  }
  return result;
}

std::vector<std::string> bound_warnings(const FitResult& fit) {
  std::vector<std::string> warnings;
  for (const FittedValue& v : fit.values) {
    if (!v.at_bound) continue;
    // For a value known to be at a bound, anything above the lower one means the upper.
    const bool lower = v.value <= v.parameter.lower;
    warnings.push_back(v.parameter.name + " ended on its " + (lower ? "lower" : "upper") +
                       " bound " + shortest_text(static_cast<float>(v.value)) +
                       ": the data would take it further, and its interval holds only inside "
                       "the bound; widen the bound, fix the value, or question the model");
  }
  return warnings;
}

}  // namespace swctt
