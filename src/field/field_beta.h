#pragma once

#include <optional>

#include "field/field_model.h"

namespace swctt {

/// Sums the moments of `result.response` and sets the calculated BETA, the
/// exponential tail and the continued BETA, with the deck model's
/// definitions in double precision: each step's amount weighted by the
/// cumulative volume at the step's end; the tail of a tracer fitted through
/// its last two steps' concentrations (not continued when both are 0, or
/// when they leave the fit undefined: one of them 0, or both equal).
void compute_betas(FieldResult& result);

/// The residual oil saturation a BETA implies: BETA / (PARTK + BETA); none
/// when the sum is 0.
std::optional<double> field_sor(std::optional<double> beta, double PARTK);

}  // namespace swctt
