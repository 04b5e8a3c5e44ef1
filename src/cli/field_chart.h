#pragma once

#include <string>

#include "field/field_model.h"
#include "output/svg_chart.h"

namespace swctt {

/// The chart of a data set's field run: the produced concentrations of A
/// and B over CINJ and of C over its own injected concentration, against
/// the cumulative produced volume; with `without_drift` (the same schedule
/// run without its drift), those dashed beside them, so that what the drift
/// did shows. The caption gives the BETAs of both.
Chart field_response_chart(const FieldResult& r, const FieldResult* without_drift,
                           const std::string& deck, int number);

}  // namespace swctt
