#pragma once

#include <string>
#include <vector>

#include "results/run_results.h"

namespace swctt {

/// The values of one data set of a deck: its records 1 to 4 and the two
/// records of each layer, in deck order.
struct DeckValues {
  DataSetInputs data_set;
  std::vector<LayerInputs> layers;
};

/// The deck text of `deck` as a single data set (MORE is written as given):
/// one line per record, every real in its shortest round-trip form, so that
/// the deck reader gets back exactly these values. Each line ends with a
/// remark naming its values; `remarks[i]`, when given, is added to the
/// remark of layer i's first record.
std::string deck_text(const DeckValues& deck, const std::vector<std::string>& remarks = {});

}  // namespace swctt
