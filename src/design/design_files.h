#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "design/design.h"
#include "output/output_file.h"
#include "output/svg_chart.h"

namespace swctt {

/// The files of a design under `prefix`, in the order their contents
/// follow (design_file_contents): the result, the table, the chart, and with
/// `png` the chart's picture.
std::vector<NamedPath> design_result_paths(const std::string& prefix, bool png = false);

/// The contents of those files for `outcome`.
std::vector<std::string> design_file_contents(const DesignOutcome& outcome, bool png = false);

/// PREFIX-design.json: the plan, the search (every design of the grid with
/// its SOR error and simple-BETA bias, the best of them), the chosen
/// design's predicted precision, simple BETA and simulated check, the
/// warnings. NaN is null.
nlohmann::json design_json(const DesignOutcome& outcome);

/// PREFIX-design.csv: one row per design (the plan alone without a grid):
/// its plan values, totals, whether it is within the limits, the predicted
/// standard error of each free value and the SOR interval, the simple
/// BETA's SOR and bias, and why it has none of them, if so.
std::string design_csv(const DesignOutcome& outcome);

/// PREFIX-design.svg: over one varied value, the predicted SOR error and the
/// simple BETA's bias against it; over two, heat maps of both; each with the
/// best design marked; last, the planned samples over the chosen design's
/// response at the guess.
std::vector<Chart> design_charts(const DesignOutcome& outcome);

}  // namespace swctt
