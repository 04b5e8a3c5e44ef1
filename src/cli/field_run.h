#pragma once

#include <ostream>

#include "cli/scripted_options.h"

namespace swctt {

/// The scripted mode with --schedule: every data set of the deck through
/// the field model, the CSV tables, JSON and chart asked for, a line per
/// data set on `out` after the note of what the deck no longer gives (and,
/// with a drift, how the layers were modelled around the well); on `err` a
/// note for each layer that lost a noticeable share of a tracer beyond its
/// grid. Throws swctt::Error for an unreadable deck or schedule or a run
/// that fails; the result files are then left as they were.
int run_field_scripted(const ScriptedOptions& o, std::ostream& out, std::ostream& err);

}  // namespace swctt
