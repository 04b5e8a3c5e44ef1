#pragma once

#include <ostream>

#include "check/check_outcome.h"

namespace swctt {

/// The check for people to read: per data set its BETAs, then each finding
/// ("layer 1: warning negative-weight: ..." and what to change) and the
/// convergence study; the reaction-rate note once; a closing count.
void write_check_text(std::ostream& out, const CheckOutcome& outcome);

/// One finding after `indent`: "layer 1: warning negative-weight: ...", and
/// on a line of its own what to change.
void write_finding(std::ostream& out, const Diagnostic& f, const char* indent);

/// "/ 4", "/ 2", "x 2", "x 4": the factor of a convergence level.
std::string level_text(int power);

}  // namespace swctt
