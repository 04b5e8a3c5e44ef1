#pragma once

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "fit/outputs/outcome.h"
#include "fit/solving/multi_start.h"

namespace swctt {

/// The lines before a fit: what is fitted to what ("fitting the first
/// data set of 'base.dat' to 'm.csv': 100 values of CA, 100 of CB"), what
/// places the measured rows when it is not a volume, the reader's notes,
/// and, for several starts, how many and their stages.
void print_fit_start(std::ostream& out, const FitOutcome& outcome, const ParameterSet& parameters);

/// The line of one start of several, as soon as its fit is done: "start 3
/// of 8 from SOR 0.61 RATEK 0.12: cost 1.234567e-02, SOR 0.2501 RATEK 0.1
/// (converged, 14 iterations)", or why it failed.
std::string start_line(std::size_t index, std::size_t count, const std::vector<std::string>& names,
                       const StartFit& start);

/// What a fit of field data adds to the summary for people to read: the
/// correlation matrix of the fitted values, AIC and BIC, the warnings (of
/// identifiability, of the concentration unit) and the distinct optima the
/// other starts found.
void print_field_summary(std::ostream& out, const FitOutcome& outcome);

/// The same in PREFIX-fit.json: "axis", "cover_tracer", "stages",
/// "adjustment" (the misfit's own values at the fit), "correlation",
/// "aic", "bic", "warnings", "starts" and "alternatives".
void add_field_json(nlohmann::json& j, const FitOutcome& outcome);

/// The warnings of the fit: the deck's and the data's, then those of the
/// fitted values (their correlations); the JSON's "warnings".
std::vector<std::string> fit_warnings(const FitOutcome& outcome);

}  // namespace swctt
