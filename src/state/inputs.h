#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "state/run_state.h"

namespace swctt {

/// The deck values of a data set (deck records 1 to 4).
struct DataSetInputs {
  float RW = 0, QITOT = 0, QPTOT = 0, DT = 0;
  float TINJ = 0, TFLOW = 0, TSOAK = 0, TPROD = 0;
  float PARTK = 0, CINJ = 0;
  std::int32_t NPRINT = 0, MORE = 0;
};

/// The deck values of a layer (layer records 1 and 2).
struct LayerInputs {
  std::int32_t LAYER = 0;
  float H = 0, POR = 0, XLMIX = 0, SOR = 0, RATEK = 0;
  float FFLOW = 0, FPROD = 0;
  std::int32_t LAST = 0;
};

/// The test as it was run (src/field/field_test.h), for the field model.
struct FieldTest;

/// The values of one data set of a deck: its records 1 to 4 and the two
/// records of each layer, in deck order.
struct DeckValues {
  DataSetInputs data_set;
  std::vector<LayerInputs> layers;
  /// Set: the values are run by the field model through this test's
  /// schedule, not by the deck model (a deck's text never holds it).
  std::shared_ptr<const FieldTest> field;
};

/// The data-set values as the run state holds them.
DataSetInputs data_set_inputs(const RunState& s);

/// The layer values as the run state holds them.
LayerInputs layer_inputs(const RunState& s);

/// Puts the data-set values into the run state.
void set_data_set_inputs(RunState& s, const DataSetInputs& d);

/// Puts the layer values into the run state.
void set_layer_inputs(RunState& s, const LayerInputs& l);

}  // namespace swctt
