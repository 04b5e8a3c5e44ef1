#pragma once

#include <optional>
#include <string>

#include "analysis/tail.h"
#include "output/svg_chart.h"
#include "results/run_results.h"
#include "results/tracer.h"

namespace swctt {

/// The exponential tail of `tracer` through the data set's last two steps,
/// as the tail continuation fits it (Q being QCUM of the last step), or none
/// when it cannot continue it: fewer than two steps, a zero amount or volume
/// in either of the last two steps, equal concentrations, or a decay volume
/// that is not a finite real.
std::optional<ExponentialTail> exponential_tail(const DataSetResult& d, Tracer tracer);

/// The chart of a data set's response: CAAVE and CBAVE against QCUM, the
/// falling tails dashed over a few XLAM beyond the last step (when the data
/// set was continued), the mean volumes marked (QBARA, QBARB, or without a
/// continuation the mean volumes of the produced response), and a caption
/// with the calculated and continued BETA and SOR.
Chart response_chart(const DataSetResult& d, const std::string& deck);

/// How far beyond the last step a falling tail is drawn, in decay volumes.
inline constexpr double kTailSpan = 3;

}  // namespace swctt
