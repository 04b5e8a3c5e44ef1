#pragma once

#include <optional>
#include <string>

#include "results/run_results.h"

namespace swctt {

/// What a data set found, in one line: "calculated BETA = 0.7957311 (SOR =
/// 0.1659462), continued BETA = 0.7958364 (SOR = 0.1659643)", with "continued
/// BETA: none (solution not continued)" when there is no continued BETA, the
/// refusal for a refused data set, and "no BETA: <cause>" for a response
/// that gives none.
std::string beta_text(const DataSetResult& d);

/// "SOR = x" for the SOR a BETA implies with PARTK, "SOR undefined" when
/// PARTK + BETA is 0.
std::string sor_text(float beta, float partk);

/// Why a data set was refused: it needs more steps than the step tables hold.
inline constexpr const char* kRefusalText =
    "NOT ENOUGH STORAGE FOR OUTPUT (TPROD / DT exceeds the 1000 steps of the step tables)";

}  // namespace swctt
