#pragma once

#include <string>
#include <vector>

#include "field/schedule.h"

namespace swctt {

/// `schedule` as a schedule file that read_schedule_file() reads back to the
/// same values, to the last bit (periods in flow style, as people write
/// them), after `header`, each line a comment. A drift named in no period
/// but asked for (has_drift) is written as `drift: 0` on the shut-ins.
std::string schedule_text(const Schedule& schedule, const std::vector<std::string>& header);

}  // namespace swctt
