#pragma once

#include <istream>
#include <string>
#include <vector>

#include "state/inputs.h"

namespace swctt {

/// Reads a whole deck by the program's reading rules into its data sets'
/// values: data sets while MORE is 1 or more, layers until LAST is 1. A value
/// left null keeps what the deck gave it before, as in the program. A data
/// set that the storage check refuses (TPROD / DT over 1000) holds its first
/// layer only: the run leaves its further layer records unread, and the next
/// data set starts there. Throws swctt::Error with the deck reader's message.
std::vector<DeckValues> read_deck_values(std::istream& in, const std::string& name);

/// Whether the storage check refuses a data set of these values, so that a
/// deck holds its first layer only; a DT of 0, which fails the run there,
/// lets the deck read on.
bool refused_by_storage(const DataSetInputs& values);

}  // namespace swctt
