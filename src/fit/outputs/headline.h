#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fit/outputs/outcome.h"

namespace swctt {

/// The spread of a fitted SOR over everything the uncertainty options
/// varied: the Monte Carlo loop's draws, else the posterior's samples.
struct SorSpread {
  std::string method;  ///< "Monte Carlo, 200 draws of data noise and PARTK"
  double p5 = 0, p10 = 0, p50 = 0, p90 = 0, p95 = 0;
  /// Each source's share of the variance, in the order of the sources; none
  /// for the posterior, which does not part them.
  std::vector<std::pair<std::string, double>> shares;
};

/// One SOR of the result, with what the uncertainty options found of it.
struct SorHeadline {
  SorLine line;
  std::optional<SorSpread> spread;
};

/// Every SOR line of the fit (sor_lines) with its spread when a Monte Carlo
/// loop or the posterior ran.
std::vector<SorHeadline> sor_headlines(const FitOutcome& outcome);

/// The result's first line: "SOR: P50 0.24935, P5-P95 0.2303 .. 0.2789,
/// P10-P90 0.23384 .. 0.27005 (Monte Carlo, 200 draws of data noise and
/// PARTK; shares of the variance: data noise 0.8 %, PARTK 99.2 %)", or,
/// without a spread, the fitted value with its linearised interval and
/// that it holds the deck's other values exact.
std::string headline_text(const SorHeadline& headline);

/// Under a headline with a spread: the best fit and its linearised
/// interval, labelled as what it is; empty without a spread.
std::string linearised_text(const SorHeadline& headline);

/// The SOR of PREFIX-fit.json: per line its layer, value, fitted,
/// "interval" (the linearised one, as before) and, with a spread, "p50",
/// "p5_p95", "p10_p90", "method" and "shares".
nlohmann::json sor_json(const FitOutcome& outcome);

}  // namespace swctt
