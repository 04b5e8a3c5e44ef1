#pragma once

#include <optional>
#include <string>
#include <vector>

#include "fit/data/measured_data.h"
#include "fit/free_values/deck_values.h"
#include "fit/model/forward_model.h"
#include "fit/model/misfit.h"
#include "fit/job/fit_spec.h"
#include "fit/solving/solver.h"

namespace swctt {

/// The AIC must fall by more than this for the layers' own SORs to be
/// preferred: Akaike weights of e^-5 leave the shared SOR no support, and
/// with one value more, data of one SOR cross it by chance once in some
/// two thousand fits (a chi-square of one degree above 12).
inline constexpr double kLayerSorAicMargin = 10;

/// One SOR fitted to several layers, against each layer's own.
struct LayerSorCheck {
  std::vector<std::string> names;  ///< SOR1, SOR2, ...
  std::vector<double> sors;        ///< each layer's own, fitted
  double aic_shared = 0, aic_layers = 0;
  bool prefers_layers = false;  ///< the layers' AIC is lower by more than the margin
  std::string failure;          ///< why the per-layer fit gave nothing, if it did not
  std::string warning;          ///< when it prefers the layers
};

/// When `free` (the names fitted) fits one SOR to a deck of several layers,
/// fits each layer's own SOR instead (the other values as before, from the
/// shared fit's deck `fitted`, in stages) to the same misfit, and compares
/// the two by AIC; none when the free values have no shared SOR or the deck
/// one layer. `shared` is the fit with the one SOR.
std::optional<LayerSorCheck> check_layer_sors(const std::vector<std::string>& free,
                                              const std::vector<BoundSpec>& bounds,
                                              const DeckValues& fitted, const MeasuredData& data,
                                              const Misfit& misfit, const FitResult& shared,
                                              ForwardModel& model, ThreadPool* pool);

}  // namespace swctt
