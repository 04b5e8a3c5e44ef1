/*
 * Tests whether one SOR shared by all layers is good enough by refitting with a separate SOR per
 * layer and comparing the two AICs. The shared name is replaced by numbered ones, the fit is run
 * in stages from the fitted deck, and a warning is worded if the layers win clearly. No result
 * means the comparison does not apply; a refit that fails is returned with its reason in the
 * result.
 */
#include "fit/diagnostics/layer_sor.h"

#include "fit/free_values/free_parameters.h"
#include "fit/solving/identifiability.h"
#include "fit/solving/staged_fit.h"
#include "output/number_text.h"
#include "state/error.h"
#include "state/list_items.h"

namespace swctt {

namespace {

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ",") + name;
  return text;
}

}  // namespace

std::optional<LayerSorCheck> check_layer_sors(const std::vector<std::string>& free,
                                              const std::vector<BoundSpec>& bounds,
                                              const DeckValues& fitted, const MeasuredData& data,
                                              const Misfit& misfit, const FitResult& shared,
                                              ForwardModel& model, ThreadPool* pool) {
  const std::size_t layers = fitted.layers.size();
  // The shared fit must have converged with every value determined, or its AIC would be no fair
  // yardstick.
  if (layers < 2 || !shared.converged || !shared.undetermined.empty()) return std::nullopt;
  std::vector<std::string> own;
  bool has_shared = false;
  LayerSorCheck check;
  for (const std::string& item : free) {
    if (upper_case(item) != "SOR") {
      own.push_back(item);
      continue;
    }
    has_shared = true;
    // With 3 layers, PARTK and SOR become PARTK, SOR1, SOR2 and SOR3; other names keep their
    // place.
    for (std::size_t n = 1; n <= layers; ++n) {
      check.names.push_back("SOR" + std::to_string(n));
      own.push_back(check.names.back());
    }
  }
  if (!has_shared) return std::nullopt;
  const std::optional<double> aic_shared = identifiability(shared).aic;
  if (!aic_shared) return std::nullopt;
  check.aic_shared = *aic_shared;
  // An Error from setting up or running the refit becomes the failure text, so this extra check
  // does not end the caller's work.
  try {
    ParameterSet parameters(own, fitted);
    parameters.bound_backgrounds(data);
    // The bounds of the other values; a bound of the shared SOR has no value
    // to hold here.
    std::vector<BoundSpec> kept;
    for (const BoundSpec& b : bounds) {
      if (upper_case(b.name) != "SOR") kept.push_back(b);
    }
    parameters.set_bounds(kept);
    FitSettings settings;
    settings.pool = pool;
    const FitResult fit = fit_in_stages(parameters, misfit, model, settings, FitReporter{});
    const std::optional<double> aic = identifiability(fit).aic;
    // On this path prefers_layers stays false and the warning empty.
    if (!fit.converged || !aic) {
      check.failure = "the fit of each layer's own SOR did not converge";
      return check;
    }
    check.aic_layers = *aic;
    for (const FittedValue& v : fit.values) {
      if (v.parameter.kind == ParameterKind::kSor) check.sors.push_back(v.value);
    }
  } catch (const Error& error) {
    check.failure = error.what();
    return check;
  }
  // The drop must exceed the margin: against a shared AIC of 120, 112 is not enough and 109 is.
  check.prefers_layers = check.aic_layers < check.aic_shared - kLayerSorAicMargin;
  if (check.prefers_layers) {
    std::string values;
    // Names and SORs are paired by position, and the loop stops at the shorter list.
    for (std::size_t n = 0; n < check.sors.size() && n < check.names.size(); ++n) {
      values += (n == 0 ? "" : ", ") + check.names[n] + " " + significant_text(check.sors[n], 4);
    }
    check.warning = "one SOR is fitted to " + std::to_string(layers) +
                    " layers, but each layer's own SOR (" + values +
                    ") fits the data better: " + "AIC " + significant_text(check.aic_layers, 7) +
                    " against " + significant_text(check.aic_shared, 7) +
                    "; the shared SOR lies between the layers' and holds for none; fit " +
                    joined(own);
  }
  return check;
}

}  // namespace swctt
