#pragma once

#include <cstdint>
#include <istream>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "state/run_state.h"

namespace swctt {

/// The quantity that one value of a deck record goes into: a count or a real.
using DeckSlot = std::variant<std::int32_t*, float*>;

/// Reads the records of an input deck by the free-format rules: values
/// separated by blanks, tabs or commas, records over several lines, null
/// values, r*v repeats, '/', E/D exponents, b#digits counts. A failure throws
/// swctt::Error naming the deck, the line and the kind of failure:
/// "deck '<name>' line <n>: <what>". A value's line is the line it stands
/// on; when the deck ends too early, the line is the deck's last line (the
/// one holding its last character; 1 for an empty deck). Lines end with LF
/// or CR LF; a CR elsewhere is an ordinary character (invalid in a value).
/// The reader holds at most one value (under 260 characters) at a time,
/// never a whole line. Messages name the quantity being read; read_record
/// names its slots "value 1", "value 2", ...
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
  /// Reads one record into `slots`; `names` (empty, or one per slot) are
  /// the quantity names used in messages; the rest of the line on which the
  /// record ends is passed over.
  void read_fields(std::span<const DeckSlot> slots, std::span<const std::string_view> names);

  /// Reads the records of `table` (the quantities of a data set or a
  /// layer) in order, each quantity into its place in `s`.
  template <class Table>
  void read_records(RunState& s, const Table& table);

  /// Stores the text `value` into `slot` by its type, or throws naming `name`.
  void store(std::string_view value, const DeckSlot& slot, std::string_view name,
             std::int64_t line) const;

  /// The next character without taking it: CR LF comes as one '\n' (so does
  /// a CR that ends the deck); -1 at the end of the deck.
  int peek();

  /// Takes the character that peek() shows.
  void take();

  /// Takes characters up to and including the next line end.
  void skip_rest_of_line();

  /// Throws the reading failure `what` at `line`.
  [[noreturn]] void fail(std::int64_t line, const std::string& what) const;

  /// The deck's last line, for a deck that ended too early.
  std::int64_t last_line() const { return last_was_line_end_ ? line_ - 1 : line_; }

  std::istream& in_;
  std::string name_;
  int pending_ = kNothing;          ///< character shown by peek(), or kNothing
  std::int64_t line_ = 1;           ///< line of the next character to take
  bool last_was_line_end_ = false;  ///< the last character taken ended a line

  static constexpr int kNothing = -2;
};

}  // namespace swctt
