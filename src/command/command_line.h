#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace swctt {

/// A check for options that take a value: CLI11, like getopt, takes the
/// argument after an option as its value even when it is another option;
/// here that is a missing value ("--json --quiet"), a usage error.
const CLI::Validator& not_an_option();

/// A check for a file name or prefix: an empty one is a usage error.
const CLI::Validator& not_empty();

/// Parses `args` (in their command-line order) with `app`. Returns nothing
/// when the options are ready to use, else the exit status that ends the
/// command: 0 after --help (or a version flag), printed to `out`; 2 after a
/// usage error, for which "`program`: cause", `usage` and a pointer to
/// --help go to `err`.
std::optional<int> parse_command_line(CLI::App& app, const std::vector<std::string>& args,
                                      const std::string& program, const std::string& usage,
                                      std::ostream& out, std::ostream& err);

/// Says a usage error as parse_command_line does ("`program`: cause", the
/// usage, a pointer to --help) and gives its exit status, 2.
int usage_error(std::ostream& err, const std::string& program, const std::string& usage,
                const std::string& cause);

}  // namespace swctt
