#pragma once

#include <vector>

#include "fit/outputs/outcome.h"
#include "fit/solving/scan.h"
#include "output/svg_chart.h"

namespace swctt {

/// PREFIX-fit.svg: per measured tracer a chart of the measured points over
/// the fitted curve (and the start of the fit, dashed), with the fitted
/// values in the caption.
std::vector<Chart> fit_charts(const FitOutcome& outcome);

/// PREFIX-scan.svg: the family of B curves over the measured B points (A's
/// when the data have no B), one curve per grid value, and the residual RMS
/// per grid value.
std::vector<Chart> scan_charts(const ScanGrid& grid, const std::vector<ScanPoint>& points,
                               const MeasuredData& data);

}  // namespace swctt
