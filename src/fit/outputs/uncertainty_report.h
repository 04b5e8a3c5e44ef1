#pragma once

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "fit/uncertainty/uncertainty.h"

namespace swctt {

/// The uncertainty for people to read, after the fit's summary: the
/// linearised and profile intervals side by side (and where they disagree),
/// the Monte Carlo loop's and the posterior's percentiles, the shares of
/// the variance, the chain's burn-in, thinning and autocorrelation times,
/// and every warning.
void print_uncertainty(std::ostream& out, const UncertaintyResult& result);

/// The same for programs, into the fit's JSON `fit`: each profiled value's
/// "profile_interval" in "parameters", an "uncertainty" object, and the
/// files under PREFIX `prefix` in "files".
void add_uncertainty_json(nlohmann::json& fit, const UncertaintyResult& result,
                          const std::string& prefix);

}  // namespace swctt
