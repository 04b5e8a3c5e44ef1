#pragma once

#include <optional>
#include <string>

#include "cli/svg_chart.h"
#include "results/run_results.h"

namespace swctt {

/// The two tracers of a test: A, which partitions into the oil, and B.
enum class Tracer { kA, kB };

/// The exponential tail of one tracer through its last two steps, as the
/// tail continuation fits it: amount per bbl c(q) = C1 exp(-(q - Q) / XLAM).
struct TailFit {
  float Q = 0;     ///< QCUM(NMAX), bbl
  float C1 = 0;    ///< amount per bbl produced in step NMAX
  float XLAM = 0;  ///< decay volume, bbl (negative for a rising tail)
};

/// The tail fit of `tracer`, or none when the tail continuation cannot
/// continue it: fewer than two steps, a zero amount or volume in either of
/// the last two steps, equal concentrations, or a decay volume that is not
/// a finite real.
std::optional<TailFit> fit_tail(const DataSetResult& d, Tracer tracer);

/// The chart of a data set's response: CAAVE and CBAVE against QCUM, the
/// falling tails dashed over a few XLAM beyond the last step (when the data
/// set was continued), the mean volumes marked (QBARA, QBARB, or without a
/// continuation the mean volumes of the produced response), and a caption
/// with the calculated and continued BETA and SOR.
Chart response_chart(const DataSetResult& d, const std::string& deck);

/// How far beyond the last step a falling tail is drawn, in decay volumes.
inline constexpr double kTailSpan = 3;

}  // namespace swctt
