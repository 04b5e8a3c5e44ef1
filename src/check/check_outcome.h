#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "check/convergence.h"
#include "check/diagnostic.h"
#include "results/run_results.h"
#include "state/stop_signal.h"

namespace swctt {

class ThreadPool;

/// A finished data set with what the check found in it.
struct CheckedDataSet {
  DataSetResult result;
  std::vector<Diagnostic> findings;
  std::optional<Convergence> convergence;  ///< when asked for and the data set has a BETA
};

/// Everything `swctt check` found in a deck.
struct CheckOutcome {
  std::string deck;  ///< the deck's name, for the outputs
  std::vector<CheckedDataSet> data_sets;
  std::optional<Diagnostic> reaction_note;  ///< said once, for the first layer with a RATEK
  std::size_t warnings = 0, notes = 0;      ///< the reaction note among the notes
  /// The failure that ended the run before the deck's end; the data sets
  /// before it are checked.
  std::optional<std::string> failure;
};

/// Runs the deck `in` (named `name`) as the console program would, into no
/// report, its layers and the convergence runs on the pool, and checks every
/// data set it finished. A failure of the run ends up in `failure`; a data
/// set whose response gives no BETA ends the run as a finished data set when
/// no data set follows it. A stop signal in `stop` ends it at the next step
/// boundary with the stop (swctt::Error).
CheckOutcome check_deck(std::istream& in, const std::string& name, bool convergence,
                        ThreadPool& pool, const StopSignal* stop = nullptr);

}  // namespace swctt
