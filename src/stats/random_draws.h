#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace swctt {

class ThreadPool;

/// What a stream of random draws serves. Each use has its own number here, so
/// that no two uses of one run seed share draws.
enum class DrawStream : std::uint64_t {
  kBootstrap = 1,        ///< the resampled residuals or the noise of a bootstrap data set
  kUncertainInputs = 2,  ///< the measured inputs of a Monte Carlo draw
  kWalkerStart = 3,      ///< a walker's place in the sampler's starting ensemble
  kWalkerMoves = 4,      ///< a walker's stretch moves
  kFitStarts = 5,        ///< one free value's column of the Latin hypercube of a fit's starts
  kDesignTests = 6,      ///< the PARTK and the noise of a design's simulated test
  kTest = 99,            ///< the tests' own draws
};

/// SplitMix64's output for the generator state `state` (the state is
/// advanced by the golden-ratio increment, then mixed). A bijection of the
/// 64-bit numbers: distinct states give distinct outputs.
std::uint64_t split_mix64(std::uint64_t state);

/// The generator seed of draw `index` of `stream` in a run seeded `run_seed`:
/// split_mix64 applied in turn to the run seed, that folded with the
/// stream, and that with the index. Every step is a bijection, so within
/// one run seed and stream, distinct indices have distinct seeds.
std::uint64_t draw_seed(std::uint64_t run_seed, DrawStream stream, std::uint64_t index);

/// The random numbers of one draw: a 64-bit Mersenne Twister (std::mt19937_64,
/// whose sequence the C++ standard fixes) and the conversions below, written
/// here so that the numbers do not depend on the standard library either.
/// Work done in parallel takes one stream per item (a bootstrap data set, a
/// walker), never one per thread: the numbers of an item are then the same
/// whichever thread computes it, in whatever order, on any number of threads.
class RandomStream {
 public:
  /// The generator seeded with `seed` as it stands.
  explicit RandomStream(std::uint64_t seed) : generator_(seed) {}
  /// The stream of draw `index` of `stream` (draw_seed).
  RandomStream(std::uint64_t run_seed, DrawStream stream, std::uint64_t index)
      : generator_(draw_seed(run_seed, stream, index)) {}

  /// The generator's next 64 bits.
  std::uint64_t bits() { return generator_(); }

  /// Uniform in [0, 1): the top 53 bits over 2^53.
  double uniform() { return static_cast<double>(bits() >> 11) * 0x1p-53; }
  /// Uniform in (0, 1]: never 0, so that its logarithm is finite.
  double uniform_open() { return (static_cast<double>(bits() >> 11) + 1) * 0x1p-53; }
  /// Uniform in [lo, hi).
  double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }

  /// A standard normal deviate by Box-Muller from two uniform_open() values
  /// u1, u2: sqrt(-2 ln u1) cos(2 pi u2), one deviate per pair.
  double normal();
  /// A normal deviate of mean `mean` and standard deviation `sd`.
  double normal(double mean, double sd) { return mean + sd * normal(); }

  /// Uniform in [0, n) without bias: the 2^64 mod n lowest 64-bit values,
  /// which would make the low indices likelier, are drawn again. Throws
  /// swctt::Error for n = 0.
  std::size_t index_below(std::size_t n);

 private:
  std::mt19937_64 generator_;
};

/// `n` indices drawn uniformly from [0, n) with replacement: the rows of a
/// bootstrap resample of n values.
std::vector<std::size_t> resample_indices(std::size_t n, RandomStream& random);

/// Calls body(i, random) for every draw i in [0, count), on `pool` when
/// given (else in order on this thread), each with the stream of draw i of
/// `stream`: RandomStream(run_seed, stream, i). The draws' numbers do not
/// depend on the number of threads; body(i) writes only what belongs to i.
void for_each_draw(ThreadPool* pool, std::size_t count, std::uint64_t run_seed, DrawStream stream,
                   const std::function<void(std::size_t, RandomStream&)>& body);

}  // namespace swctt
