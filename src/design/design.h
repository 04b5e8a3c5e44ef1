#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "design/design_evaluation.h"
#include "design/design_grid.h"
#include "design/design_options.h"
#include "design/limits.h"
#include "design/plan_values.h"
#include "design/simulation_check.h"
#include "state/stop_signal.h"

namespace swctt {

class Progress;
class ThreadPool;

/// A design job, read and checked.
struct DesignRequest {
  std::string deck_name;
  /// The schedule the field model runs every design by (the plan carries
  /// it); none: the deck model.
  std::optional<std::string> schedule_name;
  Design plan;       ///< the first data set with the guess and PARTK's mean written in
  double guess = 0;  ///< the SOR designed for
  DesignAssumptions assumptions;
  std::vector<std::string> free_names;  ///< the free values, one name each (FLOW expanded)
  std::vector<DesignAxis> axes;
  std::vector<DesignLimit> limits;
  std::size_t check = 100;
  std::uint64_t seed = 1;
};

/// The request of `options` for the data set `base` (the plan's first; named
/// options.deck in messages); when `base` carries a field test, every run
/// of the design is the field model's through its schedule. Throws
/// swctt::Error (status 2) for a guess outside [0, 1) or above the fit's
/// bound 0.99, free values without a SOR or that the fit refuses, an
/// uncertain input other than PARTK (and DRIFT with a schedule), a noise,
/// sampling, grid or limit the command cannot take, or a plan value that
/// the plan's model does not have (check_axes_fit_plan).
DesignRequest design_request(const DeckValues& base, const DesignOptions& options);

/// Everything a design job finds.
struct DesignOutcome {
  DesignRequest request;
  std::optional<DesignGrid> grid;  ///< with --vary
  /// The design reported: the plan, or the best design of the grid; none
  /// when no design of the grid within the limits determines SOR.
  std::optional<DesignEvaluation> chosen;
  std::optional<SimulationCheck> check;  ///< when asked for and the design determines SOR
};

/// Runs the job: refuses limits that no design meets before any run, then
/// evaluates the plan or searches the grid, and checks the chosen design by
/// simulated tests, all on `pool`; the outcome does not depend on its size.
/// `progress`, when given, shows how far the search and the check are; a
/// stop signal ends the job at the next design or test.
DesignOutcome run_design(const DesignRequest& request, ThreadPool& pool,
                         Progress* progress = nullptr, const StopSignal* stop = nullptr);

/// Whether the outcome determines SOR (the exit status 3 when not).
bool determines_sor(const DesignOutcome& outcome);

}  // namespace swctt
