#pragma once

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "fit/outputs/outcome.h"
#include "fit/solving/scan.h"

namespace swctt {

/// The progress line of one solver iteration: "iteration   3  cost 1.234567e-03  SOR 0.2412 ...".
std::string progress_line(int iteration, double cost, const std::vector<std::string>& names,
                          const std::vector<double>& x);

/// The result for people to read: each fitted value with its interval, SOR,
/// the residual RMS, iterations and forward runs, the BETA of the fitted run.
void print_fit_summary(std::ostream& out, const FitOutcome& outcome);

/// The same for programs: PREFIX-fit.json.
nlohmann::json fit_json(const FitOutcome& outcome);

/// The misfit per grid value, and the best of them.
void print_scan_summary(std::ostream& out, const ScanGrid& grid,
                        const std::vector<ScanPoint>& points);

}  // namespace swctt
