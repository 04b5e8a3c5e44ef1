/*
 * Prepares the part of a fit that concerns the cover tracer C alone. cover_deck derives the deck
 * its model runs on, and cover_stage_values picks the free values its stage fits. check_cover_slug
 * holds its slug time against the deck, and cover_level_warning compares the measured level with
 * the starting model's.
 */
#include "fit/model/cover_tracer.h"

#include <algorithm>
#include <cmath>

#include "field/field_test.h"
#include "fit/data/measured_data.h"
#include "fit/model/model_response.h"
#include "output/number_text.h"
#include "state/error.h"

namespace swctt {

DeckValues cover_deck(const DeckValues& deck, const CoverTracer& cover) {
  DeckValues c = deck;
  c.data_set.PARTK = 0;
  // Without a slug time of its own the tracer keeps the deck's TINJ.
  if (cover.slug) c.data_set.TINJ = static_cast<float>(*cover.slug);
  for (LayerInputs& layer : c.layers) layer.RATEK = 0;
  if (c.field) {
    // The field model's run carries the cover tracer itself, at its own
    // concentration over its own periods: read its C.
    auto test = std::make_shared<FieldTest>(*c.field);
    // The flag is set on a fresh FieldTest because the copied deck still points to the caller's;
    // setting it there would change the base deck too.
    test->cover = true;
    c.field = std::move(test);
  }
  return c;
}

// Returns positions in parameters.parameters(), in ascending order, and possibly none. A dilution
// joins only when C's scale is not free: XLMIX, a dilution and SCALE_C give 0 and 2, while XLMIX
// and a dilution alone give 0 and 1.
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
        p.kind == ParameterKind::kDispersivity || p.kind == ParameterKind::kDrift || own ||
        (p.kind == ParameterKind::kDilution && !scale)) {
      stage.push_back(j);
    }
  }
  return stage;
}

void check_cover_slug(double days, const DeckValues& base) {
  const double flow = base.data_set.TFLOW;
  // Written as !(days > 0) so that NaN is refused as well. With TFLOW at 2, a slug of 2 passes and
  // 2.5 does not.
  if (!(days > 0) || !std::isfinite(days) || days > flow) {
    throw Error("--cover-slug " + significant_text(days, 7) +
                    ": the cover tracer's slug time must be more than 0 and at most the "
                    "injection time TFLOW = " +
                    significant_text(flow, 7) + " days",
                2);
  }
}

std::optional<std::string> cover_level_warning(const MeasuredData& data, const TracerModel& start,
                                               const ParameterSet& parameters) {
  for (const FreeParameter& p : parameters.parameters()) {
    // A free SCALE_C lets the fit adjust the level itself, so there is nothing to warn of.
    if (p.kind == ParameterKind::kScale && p.tracer == Tracer::kC) return std::nullopt;
  }
  double model = 0;
  for (std::size_t i = 0; i < data.points.size(); ++i) {
    // The model's peak is taken only at volumes where C was measured, so that both peaks cover the
    // same points.
    if (data.value(i, Tracer::kC)) {
      model = std::max(model, std::abs(start.at(data.points[i].volume)));
    }
  }
  const double measured = data.peak(Tracer::kC);
  // Without a positive level on both sides the ratio would mean nothing or divide by 0.
  if (!(model > 0) || !(measured > 0)) return std::nullopt;
  const double ratio = measured / model;
  // The band is symmetric in ratio: a factor of 4 would accept 0.25 to 4. Measured 50 against a
  // model peak of 10 gives 5, which would then be reported.
  if (ratio <= kCoverLevelFactor && ratio >= 1 / kCoverLevelFactor) return std::nullopt;
  return "the measured peak of the cover tracer (CC) is " + significant_text(ratio, 3) +
         " times the model's at the start of the fit, which injects it at the deck's CINJ: if it "
         "was injected at another concentration, give that (cover_concentration in the field "
         "model) or free SCALE_C";
}

}  // namespace swctt
