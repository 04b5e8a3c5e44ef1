#pragma once

#include <ostream>

#include "cli/scripted_options.h"

namespace swctt {

/// The scripted mode with --schedule: every data set of the deck through
/// the field model, the CSV tables and JSON asked for, a line per data set
/// on `out` after the note of what the deck no longer gives. Throws
/// swctt::Error for an unreadable deck or schedule or a run that fails; the
/// result files are then left as they were.
int run_field_scripted(const ScriptedOptions& o, std::ostream& out);

}  // namespace swctt
