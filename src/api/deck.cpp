/*
 * Reads decks from a stream or a file and writes them back as text. Writing proves itself: the
 * text is read again with the same reader, and it is returned only if the result matches the deck
 * given. Every mismatch ends in one Error that names the deck and the first difference found.
 */
#include "api/deck.h"

#include <cstring>
#include <memory>
#include <sstream>

#include "driver/deck_values.h"
#include "input/deck_file.h"
#include "output/number_text.h"
#include "state/error.h"
#include "state/run_state.h"

namespace swctt {

namespace {

std::string count_text(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// How the deck read back from its text differs from the deck; empty when not.
std::string difference(const Deck& deck, const Deck& back) {
  const std::size_t sets = deck.data_sets.size();
  // Equal counts also make the index below valid for both decks. A MORE below 1 on the second of
  // three data sets, for example, reads back as 2, not 3.
  if (back.data_sets.size() != sets) {
    return "its text reads back as " + count_text(back.data_sets.size(), "data set", "data sets") +
           ", not " + std::to_string(sets);
  }
  for (std::size_t i = 0; i < sets; ++i) {
    const DeckValues& mine = deck.data_sets[i];
    const DeckValues& read = back.data_sets[i];
    const std::string which = "data set " + std::to_string(i + 1);
    if (read.layers.size() != mine.layers.size()) {
      // A refused data set reads back with one layer however many were written, so it gets its own
      // cause: TPROD = 600 over DT = 0.5 needs 1200 steps, more than 1000.
      if (read.layers.size() == 1 && refused_by_storage(mine.data_set)) {
        return which + " has " + count_text(mine.layers.size(), "layer", "layers") +
               ", but TPROD = " + shortest_text(mine.data_set.TPROD) +
               " days over DT = " + shortest_text(mine.data_set.DT) + " exceeds the " +
               std::to_string(kSteps) +
               " steps of the step tables: the run refuses such a data set (NOT ENOUGH STORAGE "
               "FOR OUTPUT) and reads only its first layer";
      }
      return which + " reads back with " + count_text(read.layers.size(), "layer", "layers") +
             ", not " + std::to_string(mine.layers.size());
    }
    // Values are compared as the deck text they produce, so two that are written alike count as
    // equal.
    if (deck_text(read) != deck_text(mine)) return which + " reads back with other values";
  }
  return "";
}

}  // namespace

Deck read_deck(std::istream& in, const std::string& name) {
  return Deck{name, read_deck_values(in, name)};
}

Deck read_deck_file(const std::string& path) {
  int status = 0;
  const std::unique_ptr<DeckFile> file = DeckFile::open(path, status);
  // A null file means the open failed; status then holds the error number for strerror.
  if (!file) throw Error("deck '" + path + "' cannot be opened: " + std::strerror(status));
  // The file object must outlive this call, since the reader takes its stream.
  Deck deck = read_deck(file->stream(), path);
  deck.file = file->identity();
  return deck;
}

std::string deck_text(const Deck& deck) {
  std::string text;
  for (const DeckValues& data_set : deck.data_sets) text += deck_text(data_set);
  // Read back with the program's reader, the text must give these data sets.
  std::string failure;
  // Decided without the reader, as there is no text to read back.
  if (deck.data_sets.empty()) {
    failure = "it has no data set";
  } else {
    try {
      std::istringstream in(text);
      failure = difference(deck, read_deck(in, deck.name));
    } catch (const Error& error) {
      // A text the reader rejects becomes a failure like any other difference, so the caller gets
      // the deck's name and the rules along with the reader's message.
      failure = std::string("its text does not read back: ") + error.what();
    }
  }
  if (failure.empty()) return text;
  throw Error("deck '" + deck.name + "' cannot be written as it stands: " + failure +
              " (every data set needs a layer; MORE is 1 or more on each data set but the last "
              "and below 1 on the last; LAST is 1 on each data set's last layer only; a data "
              "set whose TPROD / DT exceeds 1000 holds its first layer only)");
}

}  // namespace swctt
