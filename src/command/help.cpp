/*
 * Answers help requests from the table kCommands, so the list, the check of a command's name and
 * the list after a usage error agree. wants_help decides whether the arguments ask for help;
 * run_help then prints the list itself or passes a known name to the caller's command_help. The
 * Python package's commands can be left out of the list, though their names are still accepted.
 */
#include "command/help.h"

#include <algorithm>
#include <cstddef>

#include "command/version.h"

namespace swctt {
namespace {

// Each command's name, how it is called and, below, what it does.
void write_commands(std::ostream& out, bool python_package) {
  // The longest name sets the column, counted over the whole table, including entries skipped
  // below. With scripted and campaign at 8 characters the indent is 2 + 8 + 3 = 13, which puts the
  // description right under the synopsis.
  std::size_t width = 0;
  for (const CommandSummary& command : kCommands) width = std::max(width, command.name.size());
  const std::string indent(2 + width + 3, ' ');
  for (const CommandSummary& command : kCommands) {
    if (command.in_python && !python_package) continue;
    out << "  " << command.name << std::string(width - command.name.size() + 3, ' ')
        << command.synopsis << '\n'
        << indent << command.what << '\n';
  }
}

void write_overview(std::ostream& out, bool python_package) {
  out << "swctt " << kVersion << ": simulator of single-well chemical tracer tests\n\n"
      << "Commands (swctt help COMMAND for a command's options):\n";
  write_commands(out, python_package);
  out << "\n"
         "  swctt help [COMMAND]   this list, or a command's help\n"
         "  swctt --version        the program's version\n";
}

bool is_command(std::string_view name) {
  return std::any_of(kCommands.begin(), kCommands.end(),
                     [name](const CommandSummary& command) { return command.name == name; });
}

}  // namespace

bool wants_help(const std::vector<std::string>& args) {
  if (args.empty()) return false;
  // The word help may have anything after it, but --help and -h count only when they stand alone.
  return args[0] == "help" || (args.size() == 1 && (args[0] == "--help" || args[0] == "-h"));
}

// Needs at least one argument and takes args[0] to be the help word without looking at it, so
// wants_help must have said yes first.
int run_help(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             const std::function<int(std::string_view name)>& command_help, bool python_package) {
  // `swctt help`, `swctt --help`, `swctt help help`: the list.
  if (args.size() == 1 || (args.size() == 2 && args[1] == "help")) {
    write_overview(out, python_package);
    return 0;
  }
  if (args.size() == 2 && is_command(args[1])) return command_help(args[1]);
  // The help word itself is not counted: help fit design has three words, and the message says
  // "not 2".
  err << "swctt help: "
      << (args.size() > 2 ? "one command at most, not " + std::to_string(args.size() - 1)
                          : "'" + args[1] + "' is not a command")
      << "\nusage: swctt help [COMMAND]; the commands:\n";
  write_commands(err, python_package);
  return 2;
}

void write_console_help(std::ostream& out) {
  out << "The console program: asks for the input deck's name (\"INPUT FILE NAME : \"), reads "
         "the deck and writes the report DUNMOL.OUT in the current directory, replacing an "
         "earlier one. The reply is read to its first 20 characters: a longer name is cut to "
         "them (run a deck of a longer path or name with the scripted mode, swctt --deck FILE, "
         "or give it as DECK). A blank reply opens DECK, the first argument, at any length.\n"
         "usage: swctt [DECK]\n\n"
         "Environment:\n"
         "  SWCTT_THREADS=N   threads that simulate the layers (1 to 1024; default: every core); "
         "the report does not depend on it\n\n"
         "Exit status: 0 after \"Stop - Program terminated.\", also when the deck cannot be "
         "opened; 1 when the deck cannot be read, the report cannot be written or is in use by "
         "another run, or standard output cannot be written; 2 for a SWCTT_THREADS that is not "
         "a whole number from 1 to 1024.\n";
}

}  // namespace swctt
