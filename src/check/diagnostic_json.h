#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "check/diagnostic.h"
#include "results/run_results.h"

namespace swctt {

/// A finding as JSON: `code`, `severity` ("warning" or "note"), `layer` and
/// `LAYER` (null for the data set), `message`, `advice` (null when there is
/// none) and `figures` (name: value; null for a value that is not finite).
nlohmann::ordered_json diagnostic_json(const Diagnostic& d);

/// The findings as a JSON array.
nlohmann::ordered_json diagnostics_json(const std::vector<Diagnostic>& findings);

/// The warnings of a finished data set as a JSON array, for the scripted
/// mode's results.
nlohmann::ordered_json warnings_json(const DataSetResult& d);

}  // namespace swctt
