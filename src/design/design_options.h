#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "command/parsed_command_line.h"

namespace swctt {

/// What `swctt design` is asked to do, as the command line gives it.
struct DesignOptions {
  std::string deck;                      ///< --deck PLAN
  std::optional<std::string> schedule;   ///< --schedule FILE: the field model runs the design
  std::optional<double> sor;             ///< --sor GUESS; default the deck's
  std::string noise = "2";               ///< --noise PCT | SDabs
  std::optional<int> samples;            ///< --samples N (default 100)
  std::optional<double> sample_every;    ///< --sample-every BBL
  std::optional<std::string> uncertain;  ///< --uncertain PARTK=MEAN:SD
  std::string free = "SOR,RATEK";        ///< --free LIST
  std::vector<std::string> vary;         ///< --vary NAME=LO:HI:STEP, at most two
  std::vector<std::string> limits;       ///< --limit NAME=MOST[,...], may repeat
  int check = 100;                       ///< --check N; 0: no simulated tests
  std::uint64_t seed = 1;                ///< --seed S
  std::optional<std::string> threads;    ///< --threads N
  std::string prefix;                    ///< --out PREFIX; default the deck without its extension
  bool quiet = false;                    ///< --quiet
  bool png = false;                      ///< --png: the chart's PNG beside its SVG
  std::optional<std::string> html;       ///< --html FILE: the design in one HTML page
};

/// Reads the arguments after "design" (CLI11).
ParsedCommandLine<DesignOptions> parse_design_options(const std::vector<std::string>& args,
                                                      std::ostream& out, std::ostream& err);

/// The one-line usage of `swctt design`.
inline constexpr const char* kDesignUsage =
    "usage: swctt design --deck PLAN [--schedule FILE] [--sor GUESS] [--noise PCT|SDabs] "
    "[--samples N | "
    "--sample-every BBL] [--uncertain NAME=MEAN:SD] [--free LIST] [--vary NAME=LO:HI:STEP ...] "
    "[--limit NAME=MOST,...] [--check N] [--seed S] [--threads N] [--out PREFIX] [--quiet] [--png] "
    "[--html FILE]";

}  // namespace swctt
