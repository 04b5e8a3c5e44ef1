#pragma once

#include <string>
#include <vector>

#include "fit/outputs/result_files.h"
#include "fit/uncertainty/uncertainty.h"

namespace swctt {

/// The files of `request`: PREFIX-ensemble.csv with a Monte Carlo loop,
/// PREFIX-posterior.csv with the posterior, and PREFIX-uncertainty.svg
/// whenever anything is asked for; none when nothing is.
std::vector<ResultFile> uncertainty_files(const UncertaintyRequest& request);

/// Their contents, in the same order.
std::vector<std::string> uncertainty_file_contents(const UncertaintyResult& result);

}  // namespace swctt
