#pragma once

#include "input/deck_reader.h"
#include "report/report.h"
#include "state/inputs.h"
#include "state/observer.h"
#include "state/run_state.h"

namespace swctt {

class ThreadPool;

/// How a run is carried out; none of it changes what the run writes.
struct RunOptions {
  /// Simulates the layers; none, or a pool of one thread, runs everything on
  /// the calling thread.
  ThreadPool* pool = nullptr;
  /// Layers keep every recorded production step for the observer.
  bool keep_steps = true;
  /// Stops the run at the next step boundary when set.
  const StopSignal* stop = nullptr;
};

/// Runs every data set of the deck, in deck order, into the report: the
/// data-set start, the storage check, each layer's start, echo records and
/// phases, and after the last layer the cumulative results and the tail.
/// Returns when a data set's MORE is below 1. Layers are read as soon as
/// their records are there and simulated on the pool, a bounded number at a
/// time, while the records, the accumulation and the observer follow in deck
/// order on the calling thread: the report is the same for any pool.
/// Failures throw swctt::Error, after every record that precedes them.
void run_deck(RunState& s, DeckReader& deck, Report& report, RunObserver& observer,
              const RunOptions& options = {});

/// Runs the deck's first data set alone, as run_deck would run it.
void run_first_data_set(RunState& s, DeckReader& deck, Report& report, RunObserver& observer,
                        const RunOptions& options = {});

/// Runs one data set from its values (MORE is not looked at), its layers one
/// after the other on the calling thread; as run_deck otherwise.
void run_data_set(RunState& s, const DeckValues& deck, Report& report, RunObserver& observer,
                  const RunOptions& options = {});

}  // namespace swctt
