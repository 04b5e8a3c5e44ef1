#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "design/design_evaluation.h"
#include "state/stop_signal.h"

namespace swctt {

class ThreadPool;

/// Where the simulated spread and the predicted error of a value may
/// differ before the command warns: the linearisation does not hold there.
inline constexpr double kCheckTolerance = 0.25;

/// One free value's predicted error against its spread over the simulated tests.
struct CheckedValue {
  std::string name;
  double truth = 0;            ///< the guess the tests were made at
  double predicted_error = 0;  ///< the predicted standard error
  double simulated_sd = 0;     ///< the standard deviation of the fitted values
  double mean = 0;             ///< the mean of the fitted values
  double ratio = 0;            ///< simulated_sd / predicted_error
  /// The share of the fits whose value lies within the predicted 95 %
  /// interval about the truth.
  double within_interval = 0;
  bool differs = false;  ///< |ratio - 1| > kCheckTolerance
};

/// The predicted precision checked by simulated tests.
struct SimulationCheck {
  std::size_t draws = 0;
  std::uint64_t seed = 0;
  std::size_t fitted = 0;            ///< fits that converged: the spread is theirs
  std::size_t failed = 0;            ///< fits that failed or did not converge
  std::string first_failure;         ///< why the first of them did (lowest draw)
  std::vector<CheckedValue> values;  ///< empty with fewer than two converged fits
  std::int64_t forward_runs = 0;
};

/// `draws` synthetic tests of the evaluated design, each its response at the
/// guess (with PARTK and the drift drawn from their distributions, when
/// uncertain) sampled
/// as planned plus normal noise of the design's level, then fitted as the
/// test would be (the staged fit from the guess, with PARTK at its mean;
/// weights "peak" for noise relative to the peaks, "none" for absolute
/// noise). Draw i takes the numbers of RandomStream(seed, kDesignTests, i):
/// PARTK first, then the drift, then the noise of each sample. The draws run on `pool`
/// (each fit on its own thread) and the result does not depend on the number
/// of threads. `done` is called after each draw, from any thread; a stop
/// signal starts no further draw and throws the stop.
SimulationCheck check_by_simulation(const DesignEvaluation& design,
                                    const DesignAssumptions& assumptions, std::size_t draws,
                                    std::uint64_t seed, ThreadPool* pool,
                                    const std::function<void()>& done = {},
                                    const StopSignal* stop = nullptr);

}  // namespace swctt
