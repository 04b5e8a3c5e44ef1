#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace swctt {

/// How much a finding matters: a warning says what a run's numbers cannot be
/// trusted for; a note says what they mean.
enum class Severity : std::uint8_t { kWarning, kNote };

/// A named figure of a finding, for machine readers.
struct Figure {
  std::string name;
  double value = 0;
};

/// One finding of the check of a data set: what holds, with the figure that
/// showed it, and what to change.
struct Diagnostic {
  std::string code;  ///< a stable name: "negative-weight", "short-soak", ...
  Severity severity = Severity::kWarning;
  std::int32_t data_set = 0;  ///< the data set's place in the deck, from 1
  std::int32_t layer = 0;     ///< the layer's place in the data set, from 1; 0 for the data set
  std::int32_t LAYER = 0;     ///< the layer's number in the deck
  std::string message;        ///< what holds, with its figures
  std::string advice;         ///< what to change; empty when nothing need change
  std::vector<Figure> figures;
};

/// "data set 2" or "data set 2, layer 1" (with "(LAYER 7)" when the deck
/// numbers the layer otherwise).
std::string diagnostic_place(const Diagnostic& d);

/// The finding in one line: its place, code, message and what to change,
/// "data set 1, layer 2: negative-weight: ...; what to change: ...".
std::string warning_line(const Diagnostic& d);

}  // namespace swctt
