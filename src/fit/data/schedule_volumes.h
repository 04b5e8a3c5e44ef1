#pragma once

#include "field/schedule.h"
#include "fit/data/time_axis.h"

namespace swctt {

/// The volume a schedule's production periods say the well produced by
/// each time since the production start (the start of its first producing
/// period): each producing period's rate over its days, nothing while the
/// well is shut in or injects, and nothing after the schedule's end.
ProducedVolumes schedule_volumes(const Schedule& schedule);

}  // namespace swctt
