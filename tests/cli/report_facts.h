#pragma once

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "support/report_text.h"

namespace swctt::test {

using test::field_value;

/// Whether `value` is what a report field showing `printed` with six
/// significant digits (G13.6, rounded half up) stands for: within half a unit
/// of its sixth digit.
inline bool agrees_to_six_digits(double value, double printed) {
  if (printed == 0) return value == 0;  // a nonzero value would show an exponent
  const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(printed))) - 5);
  return std::fabs(value - printed) <= 0.5 * unit * (1 + 1e-9);
}

/// What the report says about one data set, read from its record lines.
struct ReportedDataSet {
  bool refused = false;                       ///< R30
  std::optional<double> SUMA, SUMB;           ///< R21, R22 (cols 29-41)
  std::optional<double> BETA, QCUM_NMAX;      ///< R23 (cols 49-61, 69-81)
  std::optional<double> continued_BETA;       ///< R28 (cols 61-73)
  std::vector<std::string> cumulative_lines;  ///< R20, 102 columns
};

/// The data sets of a report, in order: each starts at its R1 line ("1" in
/// column 1, "TINJ=" at 20).
inline std::vector<ReportedDataSet> reported_data_sets(const std::string& report) {
  std::vector<ReportedDataSet> sets;
  for (const std::string& line : swctt::test::report_lines(report)) {
    if (line.starts_with("1") && line.substr(19, 5) == "TINJ=") {
      sets.emplace_back();
      continue;
    }
    if (sets.empty()) continue;
    ReportedDataSet& d = sets.back();
    if (line.find("NOT ENOUGH STORAGE FOR OUTPUT") != std::string::npos) d.refused = true;
    if (line.size() == 73 && line.substr(19, 9) == "CA*DELQ =") d.SUMA = field_value(line, 29, 41);
    if (line.size() == 73 && line.substr(19, 9) == "CB*DELQ =") d.SUMB = field_value(line, 29, 41);
    if (line.size() == 93 && line.substr(29, 17) == "CALCULATED BETA =") {
      d.BETA = field_value(line, 49, 61);
      d.QCUM_NMAX = field_value(line, 69, 81);
    }
    if (line.size() == 73 && line.substr(14, 43) == "THE ANALYTICALLY CONTINUED VALUE OF BETA IS") {
      d.continued_BETA = field_value(line, 61, 73);
    }
    if (line.size() == 102) d.cumulative_lines.push_back(line);
  }
  return sets;
}

}  // namespace swctt::test
