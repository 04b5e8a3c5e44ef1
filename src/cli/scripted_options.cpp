/*
 * Reads the command line of a scripted run into ScriptedOptions and derives the name of the
 * manifest shared by its result files. Each option is bound to a field of one local struct, which
 * parse_command_line fills; the caller gets either that struct with status 0 or no options and the
 * status to exit with. The manifest's name depends on the parsed options alone, so separate
 * callers get the same one.
 */
#include "cli/scripted_options.h"

#include <CLI/CLI.hpp>

#include "command/command_line.h"
#include "command/common_options.h"
#include "command/version.h"
#include "output/result_set.h"

namespace swctt {

ParsedCommandLine<ScriptedOptions> parse_scripted_options(const std::vector<std::string>& args,
                                                          std::ostream& out, std::ostream& err) {
  // Declared before the app, which keeps references to these fields and writes to them while
  // parsing.
  ScriptedOptions options;
  CLI::App app(
      "Simulates single-well chemical tracer tests. Runs the input deck without asking anything, "
      "writes the report (DUNMOL.OUT, the same as the console program's) and, on request, the "
      "results as CSV and JSON and a chart of the produced response as SVG. Without options "
      "swctt is the console program, which asks for the deck's name.",
      "swctt");
  app.add_option("--deck", options.deck, "input deck to run")
      ->required()
      ->type_name("FILE")
      ->check(not_an_option());
  app.add_option("--report", options.report, "report file (default: DUNMOL.OUT)")
      ->type_name("FILE")
      ->check(not_an_option());
  app.add_option("--csv", options.csv_prefix,
                 "write PREFIX-response.csv (the well's response per step) and "
                 "PREFIX-layers.csv (every production step of every layer)")
      ->type_name("PREFIX")
      ->check(not_an_option())
      ->check(not_empty());
  app.add_option("--json", options.json, "write every data set's inputs and results as JSON")
      ->type_name("FILE")
      ->check(not_an_option());
  app.add_option("--plot", options.plot, "write a chart of the produced response per data set")
      ->type_name("FILE.svg")
      ->check(not_an_option());
  add_threads_option(app, options.threads,
                     "threads that simulate the layers, 1 for all on one thread");
  // CLI11 looks up an excluded name among the options already added, so --report has to be defined
  // above. Only a --report given by the user conflicts, not its default.
  app.add_option("--schedule", options.schedule,
                 "run the field model with the test's periods, rates, tracers, cover "
                 "concentration and dispersivity from this YAML file; the deck's own rates and "
                 "times are then not used and no report is written (docs/guide/field-model.md)")
      ->type_name("FILE")
      ->check(not_an_option())
      ->excludes("--report");
  app.add_flag("--quiet", options.quiet, "print nothing on success");
  app.footer(
      "Example: swctt --deck examples/two_layers.dat --csv out/run --json out/run.json --plot "
      "out/run.svg\nExit status: 0; 1 when the deck cannot be opened or read, a file cannot be "
      "written or the run fails; 2 for a usage error; 130 or 143 when stopped by SIGINT or "
      "SIGTERM.");
  app.set_version_flag("--version", std::string("swctt ") + kVersion);

  // A status means the run ends here, as after --help or a usage error.
  if (const std::optional<int> status =
          parse_command_line(app, args, "swctt", kScriptedUsage, out, err)) {
    return {std::nullopt, *status};
  }
  return {options, 0};
}

std::optional<std::string> result_set_manifest(const ScriptedOptions& o) {
  // A CSV prefix stands for two files, so --csv alone already gets a manifest, while --json or
  // --plot alone counts 1 and gets none.
  const int files = (o.csv_prefix ? 2 : 0) + (o.json ? 1 : 0) + (o.plot ? 1 : 0);
  if (files < 2) return std::nullopt;
  // Named after the set's first file, without its extension.
  const auto stem = [](const std::string& path, std::string_view extension) {
    // A path with another ending is kept whole.
    return path.ends_with(extension) ? path.substr(0, path.size() - extension.size()) : path;
  };
  // Without a CSV prefix, two files can only be the JSON file and the chart, so the empty name is
  // never used here. For example, --json out/run.json with --plot gives "out/run" before the
  // suffix.
  std::string name = o.csv_prefix ? *o.csv_prefix : o.json ? stem(*o.json, ".json") : "";
  return name + kManifestSuffix;
}

}  // namespace swctt
