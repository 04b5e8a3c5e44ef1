#include "state/inputs.h"

#include <type_traits>

#include "state/deck_quantities.h"

namespace swctt {

namespace {

// Copies `from` into `to` when both are of one type; the table pairs every
// real with a real and every count with a count.
template <class To, class From>
void copy_value(To& to, const From& from) {
  if constexpr (std::is_same_v<To, From>) to = from;
}

template <class Inputs, class Table>
Inputs inputs_of(const RunState& s, const Table& table) {
  Inputs inputs;
  for (const auto& quantity : table) {
    visit_member(quantity.in_inputs, inputs, [&](auto& to) {
      visit_member(quantity.in_state, s, [&](const auto& from) { copy_value(to, from); });
    });
  }
  return inputs;
}

template <class Inputs, class Table>
void put(RunState& s, const Inputs& inputs, const Table& table) {
  for (const auto& quantity : table) {
    visit_member(quantity.in_state, s, [&](auto& to) {
      visit_member(quantity.in_inputs, inputs, [&](const auto& from) { copy_value(to, from); });
    });
  }
}

}  // namespace

DataSetInputs data_set_inputs(const RunState& s) {
  return inputs_of<DataSetInputs>(s, kDataSetQuantities);
}

LayerInputs layer_inputs(const RunState& s) { return inputs_of<LayerInputs>(s, kLayerQuantities); }

void set_data_set_inputs(RunState& s, const DataSetInputs& d) { put(s, d, kDataSetQuantities); }

void set_layer_inputs(RunState& s, const LayerInputs& l) { put(s, l, kLayerQuantities); }

}  // namespace swctt
