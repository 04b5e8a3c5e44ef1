#pragma once

#include "report/layout.h"
#include "report/report.h"

namespace swctt {

/// The layout of one of the 30 report records. Throws swctt::Error for a
/// value outside R1..R30.
const Layout& layout_of(Record record);

}  // namespace swctt
