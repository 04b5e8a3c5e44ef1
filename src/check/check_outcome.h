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

/// What a check is asked to find beside the findings of every data set.
struct CheckSpec {
  /// Each data set run again with XLMIX and DT halved (or doubled): the
  /// observed order, Richardson-extrapolated BETA and SOR.
  bool convergence = false;
};

/// Where a check runs.
struct CheckHooks {
  ThreadPool* pool = nullptr;        ///< the layers and the convergence runs; none: this thread
  const StopSignal* stop = nullptr;  ///< set: the run stops at its next step boundary
};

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

/// The check job that `swctt check` and a library caller run: runs the
/// deck `in` (named `name`) as the console program would, into no report,
/// its layers and the convergence runs (spec.convergence) on hooks.pool,
/// and checks every data set it finished. A failure of the run ends up in
/// `failure`; a data set whose response gives no BETA ends the run as a
/// finished data set when no data set follows it. The outcome does not
/// depend on the pool's size.
CheckOutcome run_check_job(const CheckSpec& spec, std::istream& in, const std::string& name,
                           const CheckHooks& hooks = {});

}  // namespace swctt
