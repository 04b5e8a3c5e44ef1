#pragma once

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "fit/diagnostics/residual_diagnostics.h"
#include "fit/outputs/outcome.h"

namespace swctt {

/// The model-error diagnostics of a fit: the tests of its residuals and the
/// warnings of a systematic misfit and of values ended on their bounds.
struct FitDiagnostics {
  ResidualDiagnostics residuals;
  std::vector<std::string> warnings;  ///< of the bounds, the residuals, the layers' SORs
  std::optional<LayerSorCheck> layer_sors;
};

/// "each layer's own SOR: SOR1 0.15 SOR2 0.3; AIC -1580 against -1490 with
/// one SOR (the layers' own preferred)".
std::string layer_sor_text(const LayerSorCheck& check);

/// The diagnostics of the fit in `outcome` at its fitted response; empty
/// without a fit.
FitDiagnostics fit_diagnostics(const FitOutcome& outcome);

/// A line per tracer tested: "residual tests of CB (50 values): 17 runs (about
/// 25.9 expected, p = 0.0032), lag-1 autocorrelation 0.41, Durbin-Watson
/// 1.14, trend t = 0.52 (p = 0.61)".
void print_diagnostics(std::ostream& out, const FitDiagnostics& diagnostics);

/// The same for PREFIX-fit.json: per tracer its tests, and the warnings.
nlohmann::json diagnostics_json(const FitDiagnostics& diagnostics);

}  // namespace swctt
