#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace swctt {

class ThreadPool;

/// The log of a target density (unnormalised) at `x`; -inf (or NaN) where the
/// density is 0. The sampler calls it concurrently for different walkers,
/// never twice at once for the same walker, so a caller that needs a model
/// of its own per call keeps one per walker.
using LogDensity = std::function<double(std::size_t walker, const std::vector<double>& x)>;

/// How the ensemble sampler runs.
struct EnsembleSettings {
  std::size_t steps = 1000;    ///< steps of every walker
  double stretch = 2;          ///< a: the stretch factor z lies in [1/a, a]
  std::uint64_t seed = 1;      ///< the run seed of the walkers' streams
  ThreadPool* pool = nullptr;  ///< evaluates a half's proposals; none: this thread
  /// Called on this thread after each step with the steps done.
  std::function<void(std::size_t steps_done)> progress;
};

/// What an ensemble sampler produced: every walker's value after every step.
struct EnsembleChain {
  std::size_t walkers = 0;
  std::size_t steps = 0;
  std::size_t dimension = 0;
  std::vector<double> samples;        ///< [step][walker][value], flat
  std::vector<double> log_density;    ///< [step][walker]
  std::vector<std::size_t> accepted;  ///< per walker, the moves accepted

  double value(std::size_t step, std::size_t walker, std::size_t j) const {
    return samples[(step * walkers + walker) * dimension + j];
  }
  /// The moves accepted over the steps, per walker.
  std::vector<double> acceptance_fractions() const;
  /// Value j's chain per walker, from step `from` on: the input of
  /// integrated_autocorrelation_time.
  std::vector<std::vector<double>> series(std::size_t j, std::size_t from = 0) const;
  /// Value j of every walker at steps from, from + thin, ..., step by step.
  std::vector<double> pooled(std::size_t j, std::size_t from, std::size_t thin) const;
};

/// Goodman and Weare's affine-invariant ensemble sampler with the stretch
/// move, from the walkers' places `start` (one vector per walker, all of one
/// dimension d). The walkers are split into two halves; each step moves the
/// first half, then the second. A walker k of one half picks a walker j of
/// the other half, draws z with density proportional to 1 / sqrt(z) on
/// [1/a, a], proposes Y = X_j + z (X_k - X_j) and accepts it with
/// probability min(1, z^(d-1) p(Y) / p(X_k)). Within a half the proposals
/// depend only on the other half, so they are evaluated in parallel on the
/// pool. Each walker draws j, z and the acceptance from its own stream
/// (DrawStream::kWalkerMoves, draw index the walker), whatever the
/// proposal's density, so the chain is the same for any number of threads.
/// Throws swctt::Error for an odd number of walkers, fewer than 2 d, walkers
/// of unequal dimension, a value on which all walkers start alike (the
/// ensemble could never leave that plane), a start where the density is 0,
/// or a stretch a <= 1.
EnsembleChain run_ensemble(const LogDensity& log_density,
                           const std::vector<std::vector<double>>& start,
                           const EnsembleSettings& settings);

/// A starting ensemble: walker w at center + scale x N(0, 1) in each value,
/// from its own stream (DrawStream::kWalkerStart, draw index w), drawn
/// again (up to 100 times) until `inside` accepts it when given. Throws
/// swctt::Error when a walker finds no place inside, or when center and
/// scales differ in size or a scale is not positive.
std::vector<std::vector<double>> starting_ensemble(
    const std::vector<double>& center, const std::vector<double>& scales, std::size_t walkers,
    std::uint64_t seed, const std::function<bool(const std::vector<double>&)>& inside = {});

}  // namespace swctt
