#pragma once

#include <cstdint>
#include <string>

#include "fit/data/measured_data.h"
#include "fit/free_values/deck_values.h"
#include "fit/free_values/response_values.h"
#include "fit/model/model_response.h"
#include "results/run_results.h"

namespace swctt {

/// How to sample a model run as if it were measured.
struct SamplingPlan {
  int stride = 3;          ///< every stride-th production step, from the first
  double noise = 0.02;     ///< standard deviation of the noise, as a fraction of the tracer's peak
  std::uint64_t seed = 1;  ///< of the noise; the same seed gives the same data everywhere
  bool with_a = true;      ///< sample A
  bool with_b = true;      ///< sample B
  bool with_c = false;     ///< sample the cover tracer (from the cover run)
  /// The misfit's own values the samples are made with (recovery,
  /// backgrounds, scales); the noise is of the peaks so made.
  ResponseAdjustment adjustment;
};

/// "Measured" data made from a run: each sampled step's mean produced
/// concentrations at the middle of its volume, plus normal noise of one
/// level per tracer, as a measurement of fixed precision has (RandomStream
/// seeded with the plan's seed, so the noise does not depend on the
/// standard library). Scaled by the peaks, the residuals of both tracers then
/// have the same spread, as the fit's intervals assume. For validating the
/// fit against known values.
MeasuredData sample_response(const DataSetResult& run, const SamplingPlan& plan);

/// The same from a response with the cover run, at the deck's run's steps,
/// each tracer as plan.adjustment makes it; C only with plan.with_c.
MeasuredData sample_response(const ModelResponse& response, const SamplingPlan& plan);

/// The data as CSV text with the header QCUM,CA,CB,CC (a column only for a
/// sampled tracer), numbers in shortest round-trip form. With `QPTOT` > 0
/// the rows stand on the time since the production start instead, in days
/// (a header TIME): the volume over QPTOT.
std::string measured_csv(const MeasuredData& data, double QPTOT = 0);

/// The one-layer deck of the fit's validation case: PARTK = 4, SOR = 0.25,
/// RATEK = 0.1/day, 500 bbl/day in and out, one day of injection (a half-day
/// slug), five days of soak and three days (1500 bbl) of production in
/// `production_steps` steps (at most 1000; DT = 3 days / production_steps).
DeckValues validation_deck(int production_steps);

}  // namespace swctt
