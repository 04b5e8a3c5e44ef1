/*
 * Turns the arguments after "check" into a CheckOptions, or into an exit status alone when the
 * command line already settles the matter. A local CLI11 app is bound by reference to the members
 * of one CheckOptions, so the values land there while parse_command_line runs, and the struct is
 * copied into the result afterwards. The options, the footer and the version flag therefore have
 * to be registered before that call. No file is opened here: file names and the thread count leave
 * as text.
 */
#include "check/check_options.h"

#include <CLI/CLI.hpp>

#include "command/command_line.h"
#include "command/common_options.h"
#include "command/version.h"

namespace swctt {

ParsedCommandLine<CheckOptions> parse_check_options(const std::vector<std::string>& args,
                                                    std::ostream& out, std::ostream& err) {
  CheckOptions options;
  CLI::App app(
      "Runs every data set of the deck, as the console program would, and says what its "
      "numbers can be trusted for: per data set and layer, each limit of the model that the "
      "run met, with the figure that showed it and what to change. Writes no report.",
      "swctt check");
  app.add_option("--deck", options.deck, "input deck to check")
      ->required()
      ->type_name("FILE")
      ->check(not_an_option());
  app.add_option("--json", options.json, "write the findings (and the convergence) as JSON")
      ->type_name("FILE")
      ->check(not_an_option());
  app.add_flag("--convergence", options.convergence,
               "also run each data set with XLMIX and DT halved (or doubled where the 250 "
               "cells or the 1000 steps do not allow halving): the observed order, the "
               "numerical error of the deck's own BETA (the DT part), the dispersion's effect "
               "on it (the XLMIX part), and the Richardson-extrapolated, dispersion-free BETA "
               "and SOR");
  add_threads_option(app, options.threads, "threads of the runs");
  app.add_option("--schedule", options.schedule,
                 "also run the field model with this schedule (YAML): its BETA and SOR beside "
                 "the deck model's, and what share of the tracers its production brings back; "
                 "the deck's findings are the deck model's")
      ->type_name("FILE")
      ->check(not_an_option());
  app.footer(
      "Example: swctt check --deck examples/two_layers.dat --convergence\nExit status: 0 "
      "without warnings; 4 with warnings; 1 when the deck cannot be opened or read, a file "
      "cannot be written or the run fails; 2 for a usage error.");
  app.set_version_flag("--version", std::string("swctt ") + kVersion);

  // A status here means that nothing is left to run, as after a usage error, so the options are
  // withheld and the caller gets the status alone.
  if (const std::optional<int> status =
          parse_command_line(app, args, "swctt check", kCheckUsage, out, err)) {
    return {std::nullopt, *status};
  }
  return {options, 0};
}

}  // namespace swctt
