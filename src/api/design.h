#pragma once

#include "design/design.h"
#include "fit/free_values/deck_values.h"

namespace swctt {

class Progress;
class ThreadPool;

/// `swctt design`: the design of the data set `base` (a
/// plan's first; named options.deck in messages) as `options` ask; with
/// options.schedule (read here unless `base` already carries a field test)
/// the field model runs it.
/// design_json(outcome) is then what the command writes to
/// PREFIX-design.json. Throws swctt::Error as the command does (status 2
/// for options it cannot take). With options.prefix it also writes the
/// command's files under that prefix, one result set opened before the
/// design runs and replaced when it is done. The runs go to `pool` (none:
/// the calling thread); the outcome is the same for any pool. `progress`
/// and `stop` as run_design takes them.
DesignOutcome design_data_set(const DeckValues& base, const DesignOptions& options,
                              ThreadPool* pool = nullptr, Progress* progress = nullptr,
                              const StopSignal* stop = nullptr);

}  // namespace swctt
