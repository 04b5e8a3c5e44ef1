#pragma once

#include "fit/free_values/response_values.h"
#include "fit/model/cover_tracer.h"
#include "fit/model/forward_model.h"
#include "fit/model/model_curve.h"
#include "results/run_results.h"

namespace swctt {

/// The model's response at one set of deck values: the deck's own run, for
/// A and B, and the run of its cover deck, whose A is the cover tracer C.
/// Either is none where nothing reads it.
struct ModelResponse {
  const DataSetResult* run = nullptr;
  const DataSetResult* cover = nullptr;
};

/// The curve of `tracer` in `response`, as its run gives it: A's or B's of
/// the deck's run, C's the cover run's A. The run it needs must be there.
ModelCurve tracer_curve(const ModelResponse& response, Tracer tracer);

/// Runs `deck` on `model` when `run` is asked for, and its cover deck on the
/// model's companion when `cover` is (a field run with `run` gives both in
/// one), so that both results stay valid until the model's next run. Throws
/// swctt::Error when a run fails.
ModelResponse run_response(ForwardModel& model, const DeckValues& deck, const CoverTracer& cover,
                           bool run, bool cover_run);

/// The model of one measured tracer as the misfit sees it: its run's curve
/// with the misfit's own values applied (ResponseAdjustment::of), the
/// background reaching beyond the run's last step too.
class TracerModel {
 public:
  TracerModel(const ModelResponse& response, const ResponseAdjustment& adjustment, Tracer tracer);

  /// The modelled concentration at cumulative volume `volume` (bbl).
  double at(double volume) const { return adjustment_.of(tracer_, curve_.at(volume)); }

  /// The points the curve joins, adjusted.
  std::vector<std::pair<double, double>> points() const;

 private:
  ModelCurve curve_;
  ResponseAdjustment adjustment_;
  Tracer tracer_;
};

}  // namespace swctt
