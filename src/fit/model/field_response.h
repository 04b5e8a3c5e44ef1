#pragma once

#include "field/field_model.h"
#include "results/run_results.h"
#include "state/inputs.h"

namespace swctt {

/// A field run of `deck` as the fit, the uncertainty and the design read a
/// run: the response steps (volumes, amounts and mean concentrations as
/// reals), the moments and BETAs, the layers' values. With `cover`, the
/// cover tracer C stands in A's place and no B is produced, as in the deck
/// model's run of a cover deck.
DataSetResult field_data_set_result(const FieldResult& field, const DeckValues& deck, bool cover);

}  // namespace swctt
