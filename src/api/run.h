#pragma once

#include <optional>
#include <string>

#include "input/deck_reader.h"
#include "report/report.h"
#include "results/run_results.h"
#include "state/observer.h"
#include "state/run_state.h"

namespace swctt {

/// How a deck is run in process.
struct RunSettings {
  std::optional<std::string> report;  ///< the report file; none: the report is discarded
  unsigned threads = 1;               ///< threads of the run; 0: every core
};

/// Runs every data set of the deck on `threads` threads (0: every core). The
/// results, the report and the observer's calls are the same for any number.
/// Every data set runs on the calling thread for now: this is the one place
/// where the deck run gets its threads.
void run_deck_on_threads(RunState& s, DeckReader& deck, Report& report, RunObserver& observer,
                         unsigned threads);

/// Runs every data set of the deck text `text` (named `name` in messages) as
/// the console program does, into `collector`, and writes the report to
/// `settings.report`, byte for byte the console program's. Throws
/// swctt::Error when the report cannot be opened or written or the deck or a
/// run fails; the report then keeps the lines written before the failure.
void run_deck_text(const std::string& text, const std::string& name, const RunSettings& settings,
                   ResultsCollector& collector);

}  // namespace swctt
