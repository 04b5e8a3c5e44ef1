#pragma once

#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "fit/free_values/deck_values.h"
#include "state/file_identity.h"

namespace swctt {

/// A whole input deck as values: its data sets in deck order, each with the
/// layers the program reads for it.
struct Deck {
  std::string name;  ///< the name shown in messages (the file's path, for a file)
  std::vector<DeckValues> data_sets;
  /// The file it was read from, which no output may replace; none for
  /// deck text or values.
  std::optional<FileIdentity> file = std::nullopt;
};

/// Reads a whole deck by the program's reading rules: data sets while MORE is
/// 1 or more, layers until LAST is 1. A value left null keeps what the deck
/// gave it before, as in the program. A data set that the storage check
/// refuses (TPROD / DT over 1000) holds its first layer only: the run leaves
/// its further layer records unread, and the next data set starts there.
/// Throws swctt::Error with the deck reader's message.
Deck read_deck(std::istream& in, const std::string& name);

/// Reads the deck file `path` (its name in messages) as above, with the
/// file's identity; throws
/// "deck '<path>' cannot be opened: <reason>" when it cannot be opened.
Deck read_deck_file(const std::string& path);

/// The deck text of every data set, one after another (deck_text of each),
/// which the program reads back as exactly these values. Throws swctt::Error
/// when the text would read back as other data sets or layers than `deck`
/// holds: no data set, a data set without layers, a MORE or LAST that does
/// not match where the data sets and layers end, or a value that a deck
/// cannot hold.
std::string deck_text(const Deck& deck);

}  // namespace swctt
