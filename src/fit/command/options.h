#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "command/parsed_command_line.h"
#include "fit/data/data_read_options.h"

namespace swctt {

/// What `swctt fit` is asked to do.
struct FitOptions {
  std::string deck;                 ///< --deck BASE
  std::string data;                 ///< --data MEASURED.csv
  std::string free = "SOR,RATEK";   ///< --free LIST
  bool free_given = false;          ///< --free was on the command line
  std::vector<std::string> bounds;  ///< --bounds NAME=LO:HI[,...], may repeat
  std::string weights = "peak";     ///< --weights peak|none|A=w,B=w
  std::string prefix;               ///< --out PREFIX; default: the data file without its extension
  std::optional<std::string> scan;  ///< --scan NAME=LO:HI:STEP
  std::optional<std::string> threads;  ///< --threads N; default SWCTT_THREADS, else every core
  int max_iterations = 50;             ///< --max-iterations N
  // Field data: the cover tracer, the columns, several starts.
  std::optional<double> cover_slug;  ///< --cover-slug DAYS: the cover tracer's own slug time
  std::optional<std::string>
      stages;                        ///< --stages all|cover,all; default cover,all with a CC column
  std::string columns;               ///< --columns HEADER=ROLE,...
  DataReadTexts reading;             ///< --separator, --header-row, ... (data_read_options)
  std::optional<std::string> rates;  ///< --rates FILE: a rate log that places timed samples
  std::optional<std::string> schedule;  ///< --schedule FILE: the field model
  int starts = 1;                       ///< --starts N
  /// --seed S: of the starts' Latin hypercube and of the uncertainty's draws
  std::uint64_t seed = 1;

  // The uncertainty of the fitted values.
  bool profile = false;                    ///< --profile
  std::optional<std::string> uncertain;    ///< --uncertain NAME=MEAN:SD|NAME=LO..HI,...
  std::optional<std::string> bootstrap;    ///< --bootstrap [N]; empty: the default count
  std::string noise = "residuals";         ///< --noise residuals|normal
  std::optional<std::string> draws;        ///< --draws N
  bool posterior = false;                  ///< --posterior
  std::optional<std::string> walkers;      ///< --walkers N
  std::optional<std::string> steps;        ///< --steps N
  std::optional<std::string> residual_sd;  ///< --residual-sd A=SD,B=SD
  bool quiet = false;                      ///< --quiet: no progress line
  // The report.
  bool png = false;                 ///< --png: a PNG beside every SVG
  std::optional<std::string> html;  ///< --html FILE: the report in one HTML file
};

/// Reads the arguments after "fit" (CLI11).
ParsedCommandLine<FitOptions> parse_fit_options(const std::vector<std::string>& args,
                                                std::ostream& out, std::ostream& err);

/// The one-line usage of `swctt fit`.
inline constexpr const char* kFitUsage =
    "usage: swctt fit --deck BASE --data MEASURED.csv [--free LIST] [--bounds NAME=LO:HI,...] "
    "[--weights peak|none|A=W,B=W,C=W] [--out PREFIX] [--scan NAME=LO:HI:STEP] [--threads N] "
    "[--max-iterations N] [--cover-slug DAYS] [--stages all|cover,all] [--columns HEADER=ROLE,...] "
    "[--separator ,|;|tab] [--header-row N] [--below-detection missing|zero|half|limit] "
    "[--date-order dmy|mdy] [--production-start DATETIME] [--duplicates average|refuse] "
    "[--rates FILE] [--schedule FILE] [--starts N] [--seed S] [--profile] [--uncertain "
    "NAME=MEAN:SD|NAME=LO..HI,...] "
    "[--bootstrap [N]] [--noise residuals|normal] [--draws N] [--posterior] [--walkers N] "
    "[--steps N] [--residual-sd A=SD,B=SD] [--quiet] [--png] [--html FILE]";

}  // namespace swctt
