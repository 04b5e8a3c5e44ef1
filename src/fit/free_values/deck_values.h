#pragma once

#include <string>
#include <vector>

#include "state/inputs.h"

namespace swctt {

/// The deck text of `deck` as a single data set (MORE is written as given):
/// one line per record, every real in its shortest round-trip form, so that
/// the deck reader gets back exactly these values. Each line ends with a
/// remark naming its values; `remarks[i]`, when given, is added to the
/// remark of layer i's first record.
std::string deck_text(const DeckValues& deck, const std::vector<std::string>& remarks = {});

}  // namespace swctt
