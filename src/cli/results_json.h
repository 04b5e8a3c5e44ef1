#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "results/run_results.h"

namespace swctt {

/// The results of a run as one JSON document: the deck's name and, per data
/// set, its inputs, its layers (inputs, derived quantities, NFRONT, how the
/// production ended), the moments, the calculated and continued BETA, QBARA,
/// QBARB and the SOR each BETA implies. Keys are the quantities' names; a
/// value that does not exist (no continuation, a refused data set) is null.
nlohmann::ordered_json results_json(const std::string& deck,
                                    const std::vector<DataSetResult>& data_sets);

}  // namespace swctt
