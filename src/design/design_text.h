#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "design/design.h"

namespace swctt {

/// The outcome for people to read: the plan, the search over the grid (a
/// table of the SOR error when the grid is small enough to read) and its
/// best design, the predicted precision of the chosen design beside the
/// spread of the simulated tests, and the simple BETA's bias.
void print_design(std::ostream& out, const DesignOutcome& outcome);

/// A tracer still above this share of its peak when production ends is
/// warned of: the test's tail is cut off.
inline constexpr double kTailShareAtEnd = 0.10;

/// The warnings of the design itself: its best lying on an edge of the grid
/// searched (the optimum may lie beyond), and production ending with a
/// tracer above kTailShareAtEnd of its peak.
std::vector<std::string> design_shape_warnings(const DesignOutcome& outcome);

/// The warnings of the outcome: each value whose simulated spread differs
/// from its predicted error by more than kCheckTolerance, simulated tests
/// that failed, and a design that does not determine SOR.
std::vector<std::string> design_warnings(const DesignOutcome& outcome);

/// "TSOAK 10 days, TINJ 0.5 days": the grid values of one design.
std::string design_values_text(const std::vector<DesignAxis>& axes,
                               const std::vector<double>& values);

}  // namespace swctt
