#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "command/parsed_command_line.h"
#include "fit/job/fit_spec.h"

namespace swctt {

/// What `swctt fit` is asked to do: the fit's spec, read from the command
/// line's texts and checked on its own (check_fit_spec), and the files.
struct FitOptions {
  FitSpec spec;        ///< spec.deck_name: --deck, spec.data_name: --data
  std::string deck;    ///< --deck BASE
  std::string data;    ///< --data MEASURED.csv
  std::string prefix;  ///< --out PREFIX; default: the data file without its extension
  std::optional<std::string> threads;  ///< --threads N; default SWCTT_THREADS, else every core
  std::optional<std::string> rates;    ///< --rates FILE: a rate log that places timed samples
  bool quiet = false;                  ///< --quiet: no progress line
  bool png = false;                    ///< --png: a PNG beside every SVG
  std::optional<std::string> html;     ///< --html FILE: the report in one HTML file
};

/// Reads the arguments after "fit" (CLI11) into the spec and checks it on
/// its own: any fault is a usage error (status 2), said before any file is
/// read as "swctt fit: --option: why", the usage and a pointer to --help.
ParsedCommandLine<FitOptions> parse_fit_options(const std::vector<std::string>& args,
                                                std::ostream& out, std::ostream& err);

/// The one-line usage of `swctt fit`.
inline constexpr const char* kFitUsage =
    "usage: swctt fit --deck BASE --data MEASURED.csv [--free LIST] [--bounds NAME=LO:HI,...] "
    "[--weights peak|none|A=W,B=W,C=W] [--out PREFIX] [--scan NAME=LO:HI:STEP] [--threads N] "
    "[--max-iterations N] [--cover-slug DAYS] [--stages all|cover,all] [--columns HEADER=ROLE,...] "
    "[--separator ,|;|tab] [--header-row N] [--below-detection missing|zero|half|limit] "
    "[--date-order dmy|mdy] [--production-start DATETIME] [--duplicates average|refuse] "
    "[--rates FILE] [--starts N] [--seed S] [--profile] [--uncertain NAME=MEAN:SD|NAME=LO..HI,...] "
    "[--bootstrap [N]] [--noise residuals|normal] [--draws N] [--posterior] [--walkers N] "
    "[--steps N] [--residual-sd A=SD,B=SD] [--quiet] [--png] [--html FILE]";

}  // namespace swctt
