#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "design/design_evaluation.h"
#include "design/limits.h"
#include "design/plan_values.h"
#include "state/stop_signal.h"

namespace swctt {

class ThreadPool;

/// One design of a grid, as the search keeps it.
struct GridDesign {
  std::vector<double> values;  ///< one per axis
  DesignTotals totals;
  bool within_limits = false;
  bool evaluated = false;  ///< the design ran; else `failure` says why not
  std::string failure;
  Prediction prediction;
  SimpleBeta simple;
  std::int64_t forward_runs = 0;
};

/// A design search: the designs of the grid over the varied values, in
/// grid order (the first axis varying slowest), and the best of them.
struct DesignGrid {
  std::vector<DesignAxis> axes;
  std::vector<DesignLimit> limits;
  std::vector<GridDesign> designs;
  /// The design within the limits whose SOR error is the smallest (the first
  /// in grid order of equal ones); none when no design within the limits
  /// determines SOR. Over a grid of drifts, a design holds for all of them:
  /// the best is the design whose largest error over the drifts is the
  /// smallest (one that some drift leaves undetermined is not a candidate),
  /// at its worst drift.
  std::optional<std::size_t> best;
};

/// The design of the plan with the grid's values of design `values` written in.
Design grid_design(const Design& plan, const std::vector<DesignAxis>& axes,
                   const std::vector<double>& values);

/// Throws swctt::Error (status 2) when no design of the grid meets the
/// limits, naming the limits and the least totals the grid reaches.
void check_limits_met(const Design& plan, const std::vector<DesignAxis>& axes,
                      const std::vector<DesignLimit>& limits);

/// Evaluates every design of the grid at the guess, side by side on `pool`
/// (each design's runs on one thread, with a model of its own), and picks
/// the best. A design that cannot be run (a slug longer than the injection,
/// a production the step tables cannot hold, a failed run) is kept with its
/// reason. The result does not depend on the number of threads. `done` is
/// called after each design, from any thread; a stop signal starts no
/// further design and throws the stop.
DesignGrid search_designs(const Design& plan, const std::vector<DesignAxis>& axes,
                          const std::vector<DesignLimit>& limits,
                          const DesignAssumptions& assumptions, ThreadPool* pool,
                          const std::function<void()>& done = {}, const StopSignal* stop = nullptr);

}  // namespace swctt
