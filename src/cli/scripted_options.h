#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "command/parsed_command_line.h"

namespace swctt {

/// What a scripted run is asked to do.
struct ScriptedOptions {
  std::string deck;                       ///< --deck FILE
  std::string report = "DUNMOL.OUT";      ///< --report FILE
  std::optional<std::string> csv_prefix;  ///< --csv PREFIX
  std::optional<std::string> json;        ///< --json FILE
  std::optional<std::string> plot;        ///< --plot FILE.svg
  std::optional<std::string> threads;     ///< --threads N, checked when the run starts
  std::optional<std::string> schedule;    ///< --schedule FILE: the field model
  bool quiet = false;                     ///< --quiet
};

/// Reads the scripted mode's command line (CLI11). --help and --version
/// print to `out`; a usage error prints its cause and the usage to `err`.
ParsedCommandLine<ScriptedOptions> parse_scripted_options(const std::vector<std::string>& args,
                                                          std::ostream& out, std::ostream& err);

/// The manifest of a run's result files (the CSV tables, the JSON file and
/// the chart) when it writes two or more: named after the CSV prefix, else
/// the JSON file without its ".json"; none for a single file.
std::optional<std::string> result_set_manifest(const ScriptedOptions& o);

/// The one-line usage of the scripted mode.
inline constexpr const char* kScriptedUsage =
    "usage: swctt --deck FILE [--report FILE] [--csv PREFIX] [--json FILE] [--plot FILE.svg] "
    "[--threads N] [--schedule FILE] [--quiet]";

}  // namespace swctt
