#pragma once

#include <optional>
#include <string>

#include "state/inputs.h"

namespace swctt {

/// Above this share of CINJ the scheme's fixed concentration floor (EPS,
/// 1.0E-7: levels below it are set to 0) weighs on the response, so that
/// the results depend on the unit the concentrations are given in.
inline constexpr double kFloorShareOfCinj = 1.0e-5;

/// A warning when the deck's CINJ is so small that the concentration floor
/// is more than kFloorShareOfCinj of it, with a unit in which CINJ is at
/// least 1; none otherwise.
std::optional<std::string> concentration_unit_warning(const DataSetInputs& inputs);

}  // namespace swctt
