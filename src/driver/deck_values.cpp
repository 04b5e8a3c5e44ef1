#include "driver/deck_values.h"

#include <memory>

#include "driver/data_set_steps.h"
#include "input/deck_reader.h"
#include "state/run_state.h"

namespace swctt {

namespace {

// The run's storage check; a DT of 0, which fails the run there, lets the
// deck read on.
bool refused_by_storage(const RunState& s) { return s.DT != 0 && storage_refused(s); }

}  // namespace

bool refused_by_storage(const DataSetInputs& values) {
  auto state = std::make_unique<RunState>();
  set_data_set_inputs(*state, values);
  return refused_by_storage(*state);
}

std::vector<DeckValues> read_deck_values(std::istream& in, const std::string& name) {
  std::vector<DeckValues> data_sets;
  // Zeroed, as the program's run state starts: a null value in the deck's
  // first records leaves 0.
  auto state = std::make_unique<RunState>();
  RunState& s = *state;
  DeckReader reader(in, name);
  do {
    reader.read_data_set(s);
    DeckValues& data_set = data_sets.emplace_back();
    data_set.data_set = data_set_inputs(s);
    do {
      reader.read_layer(s);
      data_set.layers.push_back(layer_inputs(s));
      if (refused_by_storage(s)) break;
    } while (s.LAST != 1);
  } while (s.MORE >= 1);
  return data_sets;
}

}  // namespace swctt
