#pragma once

#include <string>

#include "fit/outputs/outcome.h"

namespace swctt {

/// The interpretation an engineer hands over, as one self-contained HTML
/// page (--html): the headline SOR with its uncertainty and sources, the
/// test's inputs (the data set's values, its schedule, the layers), the
/// check's findings on the fitted run, the fit's chart and table,
/// correlations, the uncertainty with its chart, alternatives, the
/// residual tests, every warning and a short account of the methods.
std::string fit_html(const FitOutcome& outcome);

}  // namespace swctt
