#pragma once

#include <optional>
#include <string>

#include "state/inputs.h"

namespace swctt {

/// A warning when the deck's CINJ is so small that the scheme's fixed
/// concentration floor (EPS, 1.0E-7: levels below it are set to 0) is more
/// than the check's limit, 1.0E-5, of it (kFloorShareLimit), so that the
/// results depend on the unit the concentrations are given in, with a unit
/// in which CINJ is at least 1; none otherwise.
std::optional<std::string> concentration_unit_warning(const DataSetInputs& inputs);

}  // namespace swctt
