#pragma once

#include <stdexcept>
#include <string>

#include "fit/model/forward_model.h"
#include "fit/solving/prepared_fit.h"
#include "parallel/thread_pool.h"

namespace swctt {

/// Fits `outcome`'s data by its options from the values `start`, on a pool
/// of `threads`, as the command does without its files.
inline void fit_from(FitOutcome& outcome, const DeckValues& start, unsigned threads) {
  const PreparedFit prepared = prepare_fit(outcome, start);
  ThreadPool pool(threads);
  FitSettings settings;
  settings.pool = &pool;
  ForwardModel model;
  run_prepared_fit(outcome, prepared, model, settings, FitReporter{});
}

/// The fitted value named `name`.
inline const FittedValue& value_of(const FitOutcome& outcome, const std::string& name) {
  for (const FittedValue& v : outcome.fit->values) {
    if (v.parameter.name == name) return v;
  }
  throw std::logic_error("no fitted value " + name);
}

}  // namespace swctt
