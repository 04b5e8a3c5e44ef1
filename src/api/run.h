#pragma once

#include <optional>
#include <string>

#include "results/run_results.h"
#include "state/file_identity.h"
#include "state/stop_signal.h"

namespace swctt {

class ThreadPool;

/// How a deck is run in process; none of it changes the results.
struct RunSettings {
  std::optional<std::string> report;  ///< the report file; none: the report is discarded
  ThreadPool* pool = nullptr;         ///< simulates the layers; none: the calling thread
  const StopSignal* stop = nullptr;   ///< ends the run at the next step boundary when set
  /// The file the deck was read from, which the report must not be.
  std::optional<FileIdentity> deck_file;
};

/// Runs every data set of the deck text `text` (named `name` in messages) as
/// the console program does, into `collector`, and writes the report to
/// `settings.report`, byte for byte the console program's whatever the pool.
/// Throws swctt::Error when the report cannot be opened or written or the
/// deck or a run fails; the report then keeps the lines written before the
/// failure. A stop signal ends the run as a failure does.
void run_deck_text(const std::string& text, const std::string& name, const RunSettings& settings,
                   ResultsCollector& collector);

}  // namespace swctt
