#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "driver/layer_facts.h"
#include "state/inputs.h"
#include "state/observer.h"

namespace swctt {

/// One recorded production step of a layer.
struct ProductionStep {
  std::int32_t step = 0;
  float TIME = 0, BBLS = 0, MBTOT = 0, CA2Q = 0, CB2Q = 0;
};

/// A layer as its simulation left it, for results and observers.
struct LayerResult {
  LayerInputs inputs;
  // Derived at the layer start, for the injection rate.
  float VCELL = 0, QINJ = 0, QPROD = 0, FLUX = 0, DTAU = 0, BETA = 0, ALPHA = 0, RINV = 0;
  std::int32_t front_cell = 0;  ///< NFRONT at the end of injection
  std::optional<ProductionEnd> end;
  std::vector<ProductionStep> steps;  ///< only when asked for
  LayerFacts facts;                   ///< where the scheme met its limits
};

}  // namespace swctt
