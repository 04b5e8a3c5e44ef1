// Seeded draws: the reference SplitMix64, the same numbers for an item
// whatever the order or thread count that computes it, and the shapes of
// the uniform, normal, index and resampling draws.
#include "stats/random_draws.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "parallel/thread_pool.h"
#include "state/error.h"

namespace swctt {
namespace {

TEST(RandomDraws, SplitMixGivesTheReferenceOutputs) {
  // The first three outputs of the reference splitmix64.c seeded with 0; its
  // state advances by the golden-ratio increment before each output.
  constexpr std::uint64_t kGolden = 0x9e3779b97f4a7c15ULL;
  EXPECT_EQ(split_mix64(0), 0xE220A8397B1DCDAFULL);
  EXPECT_EQ(split_mix64(kGolden), 0x6E789E6AA1B965F4ULL);
  EXPECT_EQ(split_mix64(2 * kGolden), 0x06C45D188009454FULL);
}

// A few numbers of every kind from draw i's stream.
std::vector<double> numbers_of(RandomStream& random) {
  return {random.uniform(), random.normal(), static_cast<double>(random.index_below(7)),
          static_cast<double>(random.bits() >> 11), random.uniform_open()};
}

TEST(RandomDraws, AnItemsNumbersDoNotDependOnOrderOrThreads) {
  constexpr std::size_t kItems = 200;
  constexpr std::uint64_t kSeed = 42;
  std::vector<std::vector<double>> forward(kItems);
  for (std::size_t i = 0; i < kItems; ++i) {
    RandomStream random(kSeed, DrawStream::kTest, i);
    forward[i] = numbers_of(random);
  }
  std::vector<std::vector<double>> backward(kItems);
  for (std::size_t i = kItems; i-- > 0;) {
    RandomStream random(kSeed, DrawStream::kTest, i);
    backward[i] = numbers_of(random);
  }
  EXPECT_EQ(backward, forward);
  for (const unsigned threads : {1u, 3u, 8u}) {
    SCOPED_TRACE(threads);
    ThreadPool pool(threads);
    std::vector<std::vector<double>> parallel(kItems);
    for_each_draw(&pool, kItems, kSeed, DrawStream::kTest,
                  [&](std::size_t i, RandomStream& random) { parallel[i] = numbers_of(random); });
    EXPECT_EQ(parallel, forward);
  }
  std::vector<std::vector<double>> serial(kItems);
  for_each_draw(nullptr, kItems, kSeed, DrawStream::kTest,
                [&](std::size_t i, RandomStream& random) { serial[i] = numbers_of(random); });
  EXPECT_EQ(serial, forward);
}

TEST(RandomDraws, ItemsStreamsAndSeedsHaveTheirOwnNumbers) {
  std::set<std::uint64_t> firsts;
  for (std::uint64_t i = 0; i < 1000; ++i) {
    firsts.insert(RandomStream(7, DrawStream::kBootstrap, i).bits());
    firsts.insert(RandomStream(7, DrawStream::kUncertainInputs, i).bits());
    firsts.insert(RandomStream(8, DrawStream::kBootstrap, i).bits());
  }
  EXPECT_EQ(firsts.size(), 3000u);
}

TEST(RandomDraws, UniformAndNormalHaveTheirMomentsAndTails) {
  // 4 standard errors of each estimate from n draws.
  constexpr int kDraws = 200000;
  const double n = kDraws;
  RandomStream random(1, DrawStream::kTest, 0);
  double u_sum = 0, u_min = 1, u_max = 0;
  double z_sum = 0, z_squares = 0, below = 0;
  for (int i = 0; i < kDraws; ++i) {
    const double u = random.uniform();
    u_sum += u;
    u_min = std::min(u_min, u);
    u_max = std::max(u_max, u);
    const double z = random.normal();
    z_sum += z;
    z_squares += z * z;
    if (z < 1.6448536269514722) ++below;  // the normal's 95 % point
  }
  EXPECT_GE(u_min, 0);
  EXPECT_LT(u_max, 1);
  EXPECT_NEAR(u_sum / n, 0.5, 4 * std::sqrt(1.0 / 12 / n));
  EXPECT_NEAR(z_sum / n, 0, 4 / std::sqrt(n));
  EXPECT_NEAR(z_squares / n, 1, 4 * std::sqrt(2 / n));
  EXPECT_NEAR(below / n, 0.95, 4 * std::sqrt(0.95 * 0.05 / n));
}

TEST(RandomDraws, IndicesAreUniformEvenWhereTheModuloWouldBias) {
  RandomStream random(3, DrawStream::kTest, 0);
  constexpr int kDraws = 60000;
  std::vector<int> counts(3, 0);
  for (int i = 0; i < kDraws; ++i) ++counts[random.index_below(3)];
  for (const int count : counts) EXPECT_NEAR(count, kDraws / 3.0, 4 * std::sqrt(kDraws * 2.0 / 9));
  // With n = 3 x 2^62, x mod n would put half the draws below 2^62 instead
  // of a third.
  const std::uint64_t n = 3ULL << 62;
  int low = 0;
  for (int i = 0; i < kDraws; ++i) low += random.index_below(n) < (1ULL << 62) ? 1 : 0;
  EXPECT_NEAR(low, kDraws / 3.0, 4 * std::sqrt(kDraws * 2.0 / 9));
  EXPECT_EQ(random.index_below(1), 0u);
  EXPECT_THROW(random.index_below(0), Error);
}

TEST(RandomDraws, ResamplingDrawsWithReplacement) {
  // A bootstrap resample of n rows holds about n (1 - 1/e) distinct rows;
  // the count's standard deviation is about sqrt(n (1/e - 2/e^2)), 31 here.
  constexpr std::size_t kRows = 10000;
  RandomStream random(5, DrawStream::kBootstrap, 0);
  const std::vector<std::size_t> rows = resample_indices(kRows, random);
  ASSERT_EQ(rows.size(), kRows);
  EXPECT_LT(*std::max_element(rows.begin(), rows.end()), kRows);
  const std::set<std::size_t> distinct(rows.begin(), rows.end());
  EXPECT_NEAR(static_cast<double>(distinct.size()), kRows * (1 - std::exp(-1.0)), 150);
}

}  // namespace
}  // namespace swctt
