#pragma once

#include "input/deck_reader.h"
#include "report/report.h"
#include "state/observer.h"
#include "state/run_state.h"

namespace swctt {

/// Runs every data set of the deck, in deck order, into the report: the
/// data-set start, the storage check, each layer's start, echo records and
/// phases, and after the last layer the cumulative results and the tail.
/// Returns when a data set's MORE is below 1. Failures throw swctt::Error.
void run_deck(RunState& s, DeckReader& deck, Report& report, RunObserver& observer);

/// Runs one data set from its deck records on; its MORE says whether another follows.
void run_data_set(RunState& s, DeckReader& deck, Report& report, RunObserver& observer);

}  // namespace swctt
