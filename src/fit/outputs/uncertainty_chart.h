#pragma once

#include <vector>

#include "fit/uncertainty/uncertainty.h"
#include "output/svg_chart.h"

namespace swctt {

/// PREFIX-uncertainty.svg: for the first fitted SOR (else the first free
/// value), the histogram of its Monte Carlo draws and of its posterior
/// samples with their P10, P50 and P90 and, as bars above, the linearised
/// and profile intervals; its profile curve (the sum of squares with the
/// other values fitted again, and the threshold of the interval); and its
/// scatter against each uncertain input and against each other free value
/// whose draws it correlates with by more than 0.5 in magnitude. Small
/// charts, drawn kUncertaintyColumns to a row.
std::vector<Chart> uncertainty_charts(const UncertaintyResult& result);

/// The columns of the grid of the uncertainty's charts.
inline constexpr std::size_t kUncertaintyColumns = 2;

}  // namespace swctt
