#pragma once

#include <string>
#include <string_view>

#include "state/error.h"
#include "state/run_state.h"

namespace swctt {

/// A run failure of the current data set: "data set N: <cause>".
Error data_set_failure(const RunState& s, std::string_view cause);

/// A run failure of the current layer: "data set N, layer L: <cause>".
Error layer_failure(const RunState& s, std::string_view cause);

}  // namespace swctt
