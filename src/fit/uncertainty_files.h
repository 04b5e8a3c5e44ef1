#pragma once

#include <string>
#include <vector>

#include "fit/uncertainty.h"

namespace swctt {

/// A file the uncertainty writes beside the fit's.
struct UncertaintyFile {
  std::string what;    ///< in messages: "ensemble table"
  std::string suffix;  ///< after the prefix: "-ensemble.csv"
  std::string key;     ///< under "files" in the JSON: "ensemble_csv"
};

/// The files of `request`: PREFIX-ensemble.csv with a Monte Carlo loop,
/// PREFIX-posterior.csv with the posterior, and PREFIX-uncertainty.svg
/// whenever anything is asked for; none when nothing is.
std::vector<UncertaintyFile> uncertainty_files(const UncertaintyRequest& request);

/// Their contents, in the same order.
std::vector<std::string> uncertainty_file_contents(const UncertaintyResult& result);

}  // namespace swctt
