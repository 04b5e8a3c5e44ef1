// swctt: simulator of single-well chemical tracer tests. Without options it
// is the console program, which asks for an input deck and writes the report
// DUNMOL.OUT; options select the scripted mode, `swctt check` says what a
// deck's numbers can be trusted for, `swctt fit` fits a deck to a measured
// response, `swctt design` plans a test for the precision it must reach, and
// `swctt campaign` (the Python package's command) fits many tests at once;
// `swctt help` lists them.
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/check_command.h"
#include "cli/scripted.h"
#include "command/help.h"
#include "command/python_command.h"
#include "command/standard_output.h"
#include "command/stop_signals.h"
#include "design/design_command.h"
#include "driver/console_program.h"
#include "fit/command/command.h"
#include "parallel/thread_count.h"
#include "state/error.h"

// The interpreter the Python package is built for, and its folder under an
// install prefix (set by the build; a build without the package has neither).
#ifndef SWCTT_PYTHON_INTERPRETER
#define SWCTT_PYTHON_INTERPRETER "/usr/bin/python3"
#endif
#ifndef SWCTT_PYTHON_SITE
#define SWCTT_PYTHON_SITE ""
#endif

namespace {

// SWCTT_THREADS, when set to something.
std::optional<std::string> threads_variable() {
  const char* value = std::getenv(swctt::kThreadsVariable);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

int dispatch(const std::vector<std::string>& args);

swctt::PythonPlace python_place() { return {SWCTT_PYTHON_INTERPRETER, SWCTT_PYTHON_SITE}; }

// `swctt help NAME`: each command's own help.
int command_help(std::string_view name) {
  if (name == "console") {
    swctt::write_console_help(std::cout);
    return 0;
  }
  if (name == "scripted")
    return swctt::run_scripted({"--help"}, std::cout, std::cerr, std::nullopt);
  return dispatch({std::string(name), "--help"});
}

// The console program (no command and no option) ends every line with
// CR LF, its failure messages included; the commands and the scripted mode
// end theirs with LF.
bool is_console_program(const std::vector<std::string>& args) {
  if (swctt::wants_help(args)) return false;
  if (!args.empty() &&
      (args[0] == "fit" || args[0] == "design" || args[0] == "check" || args[0] == "campaign")) {
    return false;
  }
  return !swctt::wants_scripted_mode(args);
}

int dispatch(const std::vector<std::string>& args) {
  if (swctt::wants_help(args)) {
    return swctt::run_help(args, std::cout, std::cerr, command_help,
                           !swctt::package_folder_of_this_program(python_place()).empty());
  }
  const std::optional<std::string> threads = threads_variable();
  if (!args.empty() && args[0] == "fit") {
    return swctt::run_fit_command({args.begin() + 1, args.end()}, std::cout, std::cerr, threads,
                                  ::isatty(STDERR_FILENO) == 1);
  }
  if (!args.empty() && args[0] == "design") {
    return swctt::run_design_command({args.begin() + 1, args.end()}, std::cout, std::cerr, threads,
                                     ::isatty(STDERR_FILENO) == 1);
  }
  if (!args.empty() && args[0] == "campaign") {
    swctt::hand_over_to_python(args, python_place());
  }
  if (!args.empty() && args[0] == "check") {
    return swctt::run_check_command({args.begin() + 1, args.end()}, std::cout, std::cerr, threads);
  }
  if (swctt::wants_scripted_mode(args)) {
    return swctt::run_scripted(args, std::cout, std::cerr, threads);
  }
  // Refused before the dialogue, like a usage error of the scripted mode.
  const unsigned thread_count = swctt::run_threads(std::nullopt, threads);
  std::optional<std::string> first_argument;
  if (!args.empty()) first_argument = args[0];
  const bool terminal = ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1;
  return swctt::run_console_program(first_argument, std::cin, std::cout, terminal, thread_count);
}

// The name a command's failures are said under: "swctt fit" for the fit's,
// as its usage errors are; "swctt" for the scripted mode's and the console's.
std::string program_name(const std::vector<std::string>& args) {
  for (const char* command : {"fit", "design", "check"}) {
    if (!args.empty() && args[0] == command) return std::string("swctt ") + command;
  }
  return "swctt";
}

// Output that cannot be written is a failure, not a success whose results
// are lost: standard output is flushed here and checked, as close_stdout
// does. A write that a stop signal ended is the stop.
int finish_standard_output(int status, const swctt::StandardOutputBuffer& buffer,
                           const std::string& name, const char* line_end) {
  std::cout.flush();
  const bool failed = std::cout.fail();
  if (!failed) return status;
  try {
    swctt::check_stop_received();
  } catch (const swctt::Error& stop) {
    if (status < 128) std::cerr << name << ": " << stop.what() << line_end;
    return stop.status();
  }
  const int error = buffer.error();
  std::cerr << "swctt: standard output cannot be written"
            << (error != 0 ? std::string(": ") + std::strerror(error) : std::string()) << line_end;
  // A failure to write outweighs a command's own verdict (3, 4), not a
  // usage error or a stop.
  return status == 1 || status == 2 || status >= 128 ? status : 1;
}

int run_command(const std::vector<std::string>& args, const char* line_end) {
  try {
    return dispatch(args);
  } catch (const swctt::Error& error) {
    std::cout.flush();
    // An open or a write that a stop signal interrupted fails; the stop is
    // what happened.
    try {
      swctt::check_stop_received();
    } catch (const swctt::Error& stop) {
      std::cerr << program_name(args) << ": " << stop.what() << line_end;
      return stop.status();
    }
    std::cerr << program_name(args) << ": " << error.what() << line_end;
    return error.status();
  } catch (const std::exception& error) {
    std::cout.flush();
    std::cerr << program_name(args) << ": internal failure: " << error.what() << line_end;
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // A file-size limit (ulimit -f) makes a write fail with EFBIG, reported as
  // any failed write, instead of killing the process mid-line.
  std::signal(SIGXFSZ, SIG_IGN);
  const std::vector<std::string> args(argv + 1, argv + argc);
  const char* line_end = is_console_program(args) ? "\r\n" : "\n";
  // Standard output through a buffer that a stop signal can end a wait of.
  swctt::StandardOutputBuffer standard_output(STDOUT_FILENO);
  std::streambuf* const stdio_buffer = std::cout.rdbuf(&standard_output);
  if (::isatty(STDOUT_FILENO) == 1) std::cout.setf(std::ios::unitbuf);
  const int status = finish_standard_output(run_command(args, line_end), standard_output,
                                            program_name(args), line_end);
  std::cout.rdbuf(stdio_buffer);
  return status;
}
