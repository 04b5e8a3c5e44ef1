#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "results/layer_result.h"
#include "state/inputs.h"
#include "state/observer.h"

namespace swctt {

/// Everything one layer's simulation needs: the values of its data set and
/// its own, and how much of what it does to keep.
struct LayerTask {
  DataSetInputs data_set;
  LayerInputs layer;
  std::int32_t data_set_number = 0;  ///< for messages
  bool keep_steps = true;            ///< keep every recorded step in the result
  const StopSignal* stop = nullptr;  ///< checked at every step boundary
};

/// What the rest of the run reads of one simulated layer.
struct LayerRun {
  std::string report;  ///< the layer's records, R2 to R16 or R17, or up to its failure
  LayerResult result;
  /// Amounts of A and B produced in the recorded steps 1..n.
  std::vector<float> CAQ, CBQ;
  std::optional<std::int32_t> NLAST;  ///< the last recorded step; none when none was
  std::int32_t NPROD = 0;             ///< production steps
  float DVOL = 0;                     ///< volume produced per step, bbl
  std::exception_ptr failure;         ///< set when the layer failed
};

/// Simulates one layer, from the layer start through injection, soak and
/// production, from the task's values alone, in a run state of its own.
/// Never throws for a failure of the layer: that comes back in `failure`,
/// after the records written before it.
LayerRun run_layer(const LayerTask& task);

}  // namespace swctt
