#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "command/parsed_command_line.h"

namespace swctt {

/// What `swctt fit` is asked to do.
struct FitOptions {
  std::string deck;                  ///< --deck BASE
  std::string data;                  ///< --data MEASURED.csv
  std::string free = "SOR,RATEK";    ///< --free LIST
  bool free_given = false;           ///< --free was on the command line
  std::vector<std::string> bounds;   ///< --bounds NAME=LO:HI[,...], may repeat
  std::string weights = "peak";      ///< --weights peak|none|A=w,B=w
  std::string prefix;                ///< --out PREFIX; default: the data file without its extension
  std::optional<std::string> scan;   ///< --scan NAME=LO:HI:STEP
  std::optional<std::string> threads; ///< --threads N; default SWCTT_THREADS, else every core
  int max_iterations = 50;           ///< --max-iterations N
};

/// Reads the arguments after "fit" (CLI11).
ParsedCommandLine<FitOptions> parse_fit_options(const std::vector<std::string>& args,
                                                std::ostream& out, std::ostream& err);

/// The one-line usage of `swctt fit`.
inline constexpr const char* kFitUsage =
    "usage: swctt fit --deck BASE --data MEASURED.csv [--free LIST] [--bounds NAME=LO:HI,...] "
    "[--weights peak|none|A=W,B=W] [--out PREFIX] [--scan NAME=LO:HI:STEP] [--threads N] "
    "[--max-iterations N]";

}  // namespace swctt
