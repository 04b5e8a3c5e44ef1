#pragma once

#include <cstdint>
#include <istream>
#include <span>
#include <string>
#include <variant>

#include "state/run_state.h"

namespace swctt {

/// The quantity that one value of a deck record goes into: a count or a real.
using DeckSlot = std::variant<std::int32_t*, float*>;

/// Reads the records of an input deck by the free-format rules: values
/// separated by blanks, tabs or commas, records over several lines, null
/// values, r*v repeats, '/', E/D exponents, b#digits counts. A failure throws
/// swctt::Error naming the deck, the line and the kind of failure.
class DeckReader {
 public:
  /// `deck_name` is the name shown in messages.
  DeckReader(std::istream& in, std::string deck_name);

  /// Reads one record into `slots`, in order; a null value leaves its
  /// quantity unchanged. The record starts on the line after the previous
  /// record ended.
  void read_record(std::span<const DeckSlot> slots);

  /// Deck records 1 to 4 into the twelve data-set parameters.
  void read_data_set(RunState& s);

  /// Layer records 1 and 2 into the nine layer parameters.
  void read_layer(RunState& s);

  /// The deck's name as shown in messages.
  const std::string& name() const { return name_; }

 private:
  std::istream& in_;
  std::string name_;
  // Further private state is the reader's own.
};

}  // namespace swctt
