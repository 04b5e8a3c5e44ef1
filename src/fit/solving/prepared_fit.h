#pragma once

#include <cstdint>
#include <functional>

#include "fit/free_values/free_parameters.h"
#include "fit/model/misfit.h"
#include "fit/outputs/outcome.h"
#include "fit/solving/multi_start.h"
#include "fit/solving/staged_fit.h"

namespace swctt {

/// A fit made ready from its options, the base deck and the measured data.
struct PreparedFit {
  ParameterSet parameters;
  Misfit misfit;
};

/// Makes the fit of outcome.data (as read) to the data set `base` by
/// outcome.spec ready: a time axis placed on volumes by the deck's QPTOT;
/// the free values with their bounds (a background's default up to its
/// tracer's peak); the weights; the misfit with the cover tracer's slug
/// time; whether the cover tracer's stage comes first; the warning about
/// the concentration unit. Fills outcome.weights, .free, .cover, .QPTOT,
/// .cover_stage and .warnings. Throws swctt::Error (status 2 for a spec
/// the deck or the data refuse).
PreparedFit prepare_fit(FitOutcome& outcome, const DeckValues& base);

/// Fits the prepared fit from outcome.spec.starts starts
/// (fit_from_starts) and runs the start and the fit into `outcome`
/// (run_start_and_fit); `done` and `stop` as fit_from_starts takes them.
void run_prepared_fit(FitOutcome& outcome, const PreparedFit& fit, ForwardModel& model,
                      FitSettings settings, const FitReporter& reporter,
                      const StartReporter& done = {}, const StopSignal* stop = nullptr);

}  // namespace swctt
