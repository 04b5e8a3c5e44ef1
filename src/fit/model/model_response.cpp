/*
 * Gathers the one or two runs that a misfit reads and picks the right curve for each tracer. The
 * response holds pointers into the models' results, so it must be used before those models run
 * again.
 */
#include "fit/model/model_response.h"

namespace swctt {

ModelCurve tracer_curve(const ModelResponse& response, Tracer tracer) {
  if (tracer == Tracer::kC) return ModelCurve(*response.cover, Tracer::kA);
  return ModelCurve(*response.run, tracer);
}

ModelResponse run_response(ForwardModel& model, const DeckValues& deck, const CoverTracer& cover,
                           bool run, bool cover_run) {
  ModelResponse response;
  // Must come before the cover tracer's part, which for a field deck reads C out of the run just
  // made.
  if (run) response.run = &model.run(deck);
  if (!cover_run) return response;
  // The field model's run carries the cover tracer beside A and B.
  response.cover = run && deck.field ? &model.cover_of_last_field_run(cover_deck(deck, cover))
                                     : &model.companion().run(cover_deck(deck, cover));
  return response;
}

TracerModel::TracerModel(const ModelResponse& response, const ResponseAdjustment& adjustment,
                         Tracer tracer)
    : curve_(tracer_curve(response, tracer)), adjustment_(adjustment), tracer_(tracer) {}

std::vector<std::pair<double, double>> TracerModel::points() const {
  std::vector<std::pair<double, double>> points = curve_.points();
  // Only the concentration is adjusted; the volume stays.
  for (auto& point : points) point.second = adjustment_.of(tracer_, point.second);
  return points;
}

}  // namespace swctt
