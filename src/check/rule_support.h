#pragma once

// What the rules of the check share: how a finding is made, how its figures
// read, and the amounts a layer injects.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "check/diagnostic.h"
#include "results/run_results.h"

namespace swctt::check_rules {

using Findings = std::vector<Diagnostic>;

/// A finding of the data set `d` as a whole.
Diagnostic data_set_finding(const DataSetResult& d, std::string code, Severity severity,
                            std::string message, std::string advice,
                            std::vector<Figure> figures = {});

/// A finding of the data set's layer at place `layer` (from 0).
Diagnostic layer_finding(const DataSetResult& d, std::size_t layer, std::string code,
                         Severity severity, std::string message, std::string advice,
                         std::vector<Figure> figures = {});

/// A figure for people to read: four significant digits.
std::string figure(double value);

/// A share as a percentage with three significant digits: "4.17 %".
std::string percent(double share);

/// The injection steps' worth of slug that the model injects: the slug's
/// steps, or half a step fewer when the inlet holds CINJ to the end of the
/// injection (the first step averages the empty inlet and CINJ).
double slug_steps_injected(const LayerFacts& facts);

/// The amount of A (concentration x ft3) that the layer's inlet lets in
/// over `days` of slug: CINJ x QINJ x 5.614583 x days.
double slug_amount(const DataSetResult& d, const LayerResult& layer, double days);

/// The least value above `low` at which `holds` does (and does beyond),
/// to 1e-3 relative: `high` doubled until it holds, then the two halved
/// between; NaN when it does not hold by 1e6. The soak a bias limit needs.
double least_holding(const std::function<bool(double)>& holds, double low, double high);

/// The SOR a BETA implies with PARTK: BETA / (PARTK + BETA).
double sor_of(double beta, double partk);

}  // namespace swctt::check_rules
