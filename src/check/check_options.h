#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "command/parsed_command_line.h"

namespace swctt {

/// What `swctt check` is asked to do.
struct CheckOptions {
  std::string deck;                     ///< --deck FILE
  std::optional<std::string> json;      ///< --json FILE
  bool convergence = false;             ///< --convergence
  std::optional<std::string> threads;   ///< --threads N, checked when the check starts
  std::optional<std::string> schedule;  ///< --schedule FILE: the field model beside the deck's
};

/// Reads the arguments after "check" (CLI11).
ParsedCommandLine<CheckOptions> parse_check_options(const std::vector<std::string>& args,
                                                    std::ostream& out, std::ostream& err);

/// The one-line usage of `swctt check`.
inline constexpr const char* kCheckUsage =
    "usage: swctt check --deck FILE [--json FILE] [--convergence] [--threads N] [--schedule FILE]";

/// The exit status of a check that found warnings.
inline constexpr int kCheckWarnings = 4;

}  // namespace swctt
