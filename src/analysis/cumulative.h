#pragma once

#include <optional>
#include <string>

#include "report/report.h"
#include "state/run_state.h"

namespace swctt {

/// The mean concentration of a step's production, amount / bbl / (ft3 per
/// bbl), one chain rounded once; `volume` must not be 0.
float step_mean_concentration(float amount, float volume);

/// The response summed after the last layer: QCUM, the moments SUMA, SUMQA,
/// SUMB, SUMQB, the cumulative heading and columns and a progress line every
/// NPRINT steps.
void sum_response(RunState& s, Report& report);

/// Why the summed response gives no calculated BETA (a zero divisor of
/// RATIO: no step, no A, no B, no mean volume of B); none when it gives one.
std::optional<std::string> undefined_beta(const RunState& s);

/// Why the calculated BETA, once worked out, is no number (a moment of the
/// response beyond the largest real); none when it is finite. The report
/// shows it as it is; the run then fails with this cause once the data
/// set's report is complete.
std::optional<std::string> non_finite_beta(const RunState& s);

/// The calculated BETA of the summed response, with the sums of A and B and
/// the calculated BETA's record. Throws a data-set failure with the cause
/// that undefined_beta gives, if any.
void calculate_beta(RunState& s, Report& report);

/// Cumulative results after the last layer: sum_response, then
/// calculate_beta.
void run_cumulative(RunState& s, Report& report);

}  // namespace swctt
