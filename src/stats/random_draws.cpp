/*
 * Makes random numbers reproducible however the work is scheduled. for_each_draw builds a separate
 * RandomStream for each index, seeded from the run seed, the stream and the index, so draws share
 * no generator state. Within a draw, the order of calls on its stream decides which numbers each
 * call gets.
 */
#include "stats/random_draws.h"

#include <cmath>
#include <numbers>

#include "parallel/thread_pool.h"
#include "state/error.h"

namespace swctt {

std::uint64_t split_mix64(std::uint64_t state) {
  std::uint64_t z = state + 0x9e3779b97f4a7c15ULL;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

std::uint64_t draw_seed(std::uint64_t run_seed, DrawStream stream, std::uint64_t index) {
  const std::uint64_t run = split_mix64(run_seed);
  // Mixing between the folds matters: a plain XOR of stream and index would give (1, 2) and (2, 1)
  // the same seed.
  const std::uint64_t in_stream = split_mix64(run ^ static_cast<std::uint64_t>(stream));
  return split_mix64(in_stream ^ index);
}

double RandomStream::normal() {
  // Separate statements fix which output becomes u1; inside one expression the order would be
  // unspecified.
  const double u1 = uniform_open();
  const double u2 = uniform_open();
  return std::sqrt(-2 * std::log(u1)) * std::cos(2 * std::numbers::pi * u2);
}

std::size_t RandomStream::index_below(std::size_t n) {
  if (n == 0) throw Error("a random index below 0 was asked for");
  const auto count = static_cast<std::uint64_t>(n);
  // 2^64 mod n, in unsigned arithmetic; values below it would be drawn once
  // more often than the rest.
  const std::uint64_t skip = (0 - count) % count;
  // For n = 10, skip is 6, and the 2^64 - 6 values kept divide evenly among the ten indices. A
  // power of two gives skip 0 and never redraws.
  for (;;) {
    const std::uint64_t x = bits();
    if (x >= skip) return static_cast<std::size_t>(x % count);
  }
}

std::vector<std::size_t> resample_indices(std::size_t n, RandomStream& random) {
  std::vector<std::size_t> rows(n);
  for (std::size_t& row : rows) row = random.index_below(n);
  return rows;
}

void for_each_draw(ThreadPool* pool, std::size_t count, std::uint64_t run_seed, DrawStream stream,
                   const std::function<void(std::size_t, RandomStream&)>& body) {
  const auto one = [&](std::size_t i) {
    RandomStream random(run_seed, stream, i);
    body(i, random);
  };
  for_each_index(pool, count, one);
}

}  // namespace swctt
