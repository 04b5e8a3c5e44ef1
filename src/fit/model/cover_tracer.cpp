#include "fit/model/cover_tracer.h"

#include <algorithm>
#include <cmath>

#include "field/field_test.h"
#include "output/number_text.h"
#include "state/error.h"

namespace swctt {

DeckValues cover_deck(const DeckValues& deck, const CoverTracer& cover) {
  DeckValues c = deck;
  c.data_set.PARTK = 0;
  if (cover.slug) c.data_set.TINJ = static_cast<float>(*cover.slug);
  for (LayerInputs& layer : c.layers) layer.RATEK = 0;
  if (c.field) {
    // The field model's run carries the cover tracer itself, at its own
    // concentration over its own periods: read its C.
    auto test = std::make_shared<FieldTest>(*c.field);
    test->cover = true;
    c.field = std::move(test);
  }
  return c;
}

std::vector<std::size_t> cover_stage_values(const ParameterSet& parameters) {
  const std::vector<FreeParameter>& values = parameters.parameters();
  const bool scale = std::any_of(values.begin(), values.end(), [](const FreeParameter& p) {
    return p.kind == ParameterKind::kScale && p.tracer == Tracer::kC;
  });
  std::vector<std::size_t> stage;
  for (std::size_t j = 0; j < values.size(); ++j) {
    const FreeParameter& p = values[j];
    const bool own = (p.kind == ParameterKind::kBackground || p.kind == ParameterKind::kScale) &&
                     p.tracer == Tracer::kC;
    if (p.kind == ParameterKind::kXlmix || p.kind == ParameterKind::kFlow ||
        p.kind == ParameterKind::kDispersivity || own ||
        (p.kind == ParameterKind::kDilution && !scale)) {
      stage.push_back(j);
    }
  }
  return stage;
}

void check_cover_slug(double days, const DeckValues& base) {
  const double flow = base.data_set.TFLOW;
  if (!(days > 0) || !std::isfinite(days) || days > flow) {
    throw Error("--cover-slug " + significant_text(days, 7) +
                    ": the cover tracer's slug time must be more than 0 and at most the "
                    "injection time TFLOW = " +
                    significant_text(flow, 7) + " days",
                2);
  }
}

}  // namespace swctt
