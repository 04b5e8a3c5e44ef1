/*
 * Derives the cover tracer's deck from the fit's deck by setting PARTK and each layer's RATEK to
 * 0, and checks a slug time given for it against TFLOW.
 */
#include "fit/cover_tracer.h"

#include <cmath>

#include "output/number_text.h"
#include "state/error.h"

namespace swctt {

DeckValues cover_deck(const DeckValues& deck, const CoverTracer& cover) {
  DeckValues c = deck;
  c.data_set.PARTK = 0;
  // Without a slug of its own the cover tracer keeps the deck's TINJ.
  if (cover.slug) c.data_set.TINJ = static_cast<float>(*cover.slug);
  for (LayerInputs& layer : c.layers) layer.RATEK = 0;
  return c;
}

void check_cover_slug(double days, const DeckValues& base) {
  const double flow = base.data_set.TFLOW;
  // The negated test also refuses NaN; a slug equal to TFLOW passes.
  if (!(days > 0) || !std::isfinite(days) || days > flow) {
    throw Error("--cover-slug " + significant_text(days, 7) +
                    ": the cover tracer's slug time must be more than 0 and at most the "
                    "injection time TFLOW = " +
                    significant_text(flow, 7) + " days",
                2);
  }
}

}  // namespace swctt
