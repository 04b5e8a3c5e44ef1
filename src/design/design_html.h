#pragma once

#include <string>

#include "design/design.h"

namespace swctt {

/// A design as one self-contained HTML page (--html): the design reported
/// and its predicted precision, the warnings, the plan's values and
/// schedule, the charts inline, the whole text of the result, and how the
/// prediction is made.
std::string design_html(const DesignOutcome& outcome);

}  // namespace swctt
