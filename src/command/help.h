#pragma once

#include <array>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace swctt {

/// A command as `swctt --help` lists it.
struct CommandSummary {
  std::string_view name;      ///< what `swctt help NAME` takes
  std::string_view synopsis;  ///< how it is called
  std::string_view what;      ///< what it does, in a line
  bool in_python = false;     ///< the Python package's: listed where the program finds it
};

/// The program's commands and modes, in the order the list shows them.
inline constexpr std::array<CommandSummary, 6> kCommands{{
    {"console", "swctt [DECK]",
     "the console program: asks for the deck's name, writes the report DUNMOL.OUT"},
    {"scripted", "swctt --deck FILE [OPTIONS]",
     "the scripted mode: runs the deck without asking; CSV, JSON and SVG results on request"},
    {"check", "swctt check --deck FILE [OPTIONS]",
     "says what a deck's numbers can be trusted for, and what to change"},
    {"fit", "swctt fit --deck BASE --data MEASURED.csv [OPTIONS]",
     "fits a deck to a measured response, with the uncertainty of SOR"},
    {"design", "swctt design --deck PLAN [OPTIONS]",
     "plans a test for the precision it must reach"},
    {"campaign", "swctt campaign FILE [OPTIONS]",
     "fits every test of a campaign file, on every core or a Dask cluster (the Python package)",
     true},
}};

/// `swctt --help` (or -h) alone, or `swctt help ...`.
bool wants_help(const std::vector<std::string>& args);

/// Prints the commands (`swctt --help`, `swctt help`) or one command's help
/// (`swctt help COMMAND`), which `command_help(name)` prints, returning its
/// status. A command that is not one of kCommands is a usage error: status 2,
/// with the cause and the commands on `err`. The Python package's commands
/// are listed only when `python_package` (the program finds the package).
int run_help(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             const std::function<int(std::string_view name)>& command_help, bool python_package);

/// `swctt help console`: the console program, which has no options.
void write_console_help(std::ostream& out);

}  // namespace swctt
