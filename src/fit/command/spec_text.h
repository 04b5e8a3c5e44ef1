#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "fit/job/fit_spec.h"

namespace swctt {

// The command line's texts read into a fit's spec. Each throws
// swctt::Error (status 2) naming its option for a text it cannot read;
// what the values mean is checked by check_fit_spec and the job.

/// --free LIST: the names, in upper case.
std::vector<std::string> free_names_of(const std::string& list);

/// --bounds NAME=LO:HI[,...]: an empty side is open.
std::vector<BoundSpec> bounds_of(const std::string& list);

/// --weights peak|none|A=W,B=W,C=W.
WeightSpec weights_of(const std::string& text);

/// --scan NAME=LO:HI:STEP.
ScanSpec scan_of(const std::string& text);

/// --stages all|cover,all.
StageChoice stages_of(const std::string& text);

/// --noise residuals|normal.
NoiseModel noise_of(const std::string& text);

/// A count given to `option` (--bootstrap, --draws, --walkers, --steps): a
/// whole number from `lowest` to kMostCount.
std::size_t count_of(const std::string& text, const std::string& option, std::size_t lowest);

/// --residual-sd A=SD,B=SD,C=SD into `spec`.
void read_residual_sds(const std::string& text, UncertaintySpec& spec);

}  // namespace swctt
