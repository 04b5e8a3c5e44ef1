// Observed orders and Richardson extrapolation from levels a factor 2 apart.
#include "check/richardson.h"

#include <gtest/gtest.h>

#include <cmath>

namespace swctt {
namespace {

// y(h) = 0.9 - 0.1 h^p with h = 2^power: the order and the limit come back
// exactly, whichever three levels around the deck's are given.
TEST(Richardson, ThreeLevelsGiveTheOrderAndTheLimit) {
  struct Case {
    int line;
    double p;
    std::vector<int> powers;
  };
  const Case cases[] = {
      {__LINE__, 1.0, {-2, -1, 0}},
      {__LINE__, 2.0, {-2, -1, 0}},
      {__LINE__, 1.0, {-1, 0, 1}},  // the deck's step cannot be halved twice
      {__LINE__, 0.7, {0, 1, 2}},   // nor once
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<RefinedValue> levels;
    for (const int power : c.powers)
      levels.push_back({power, 0.9 - 0.1 * std::pow(std::exp2(power), c.p)});
    const RefinementEstimate e = estimate_refinement(levels);
    ASSERT_TRUE(e.order);
    EXPECT_NEAR(*e.order, c.p, 1e-12);
    EXPECT_TRUE(e.assumed.empty());
    EXPECT_NEAR(*e.extrapolated, 0.9, 1e-12);
    EXPECT_NEAR(*e.error, -0.1, 1e-12);  // the deck's value, at h = 1, less the limit
    EXPECT_EQ(e.powers.front(), c.powers.front());
  }
}

TEST(Richardson, WithoutAnOrderFirstOrderIsAssumedAndSaid) {
  // Two levels: 0.8 at the deck's step, 0.85 at half of it; first order
  // puts the limit at 0.85 + 0.05 = 0.9.
  const RefinementEstimate two = estimate_refinement({{0, 0.8}, {-1, 0.85}});
  EXPECT_FALSE(two.order);
  EXPECT_EQ(two.assumed, "two levels");
  EXPECT_DOUBLE_EQ(*two.extrapolated, 0.9);

  // Not monotone: first order from the finest two.
  const RefinementEstimate zigzag = estimate_refinement({{0, 0.8}, {-1, 0.85}, {-2, 0.84}});
  EXPECT_EQ(zigzag.assumed, "the three values are not monotone");
  EXPECT_NEAR(*zigzag.extrapolated, 0.83, 1e-12);

  // An observed order outside 0.5 to 4 is shown but not used.
  const RefinementEstimate slow = estimate_refinement({{0, 0.8}, {-1, 0.85}, {-2, 0.89}});
  ASSERT_TRUE(slow.order);
  EXPECT_NEAR(*slow.order, std::log2(0.05 / 0.04), 1e-12);
  EXPECT_FALSE(slow.assumed.empty());
  EXPECT_NEAR(*slow.extrapolated, 0.93, 1e-12);

  // The deck's value alone: nothing to say.
  const RefinementEstimate alone = estimate_refinement({{0, 0.8}});
  EXPECT_FALSE(alone.extrapolated);
  EXPECT_FALSE(alone.error);
}

TEST(Richardson, LevelsApartByMoreThanAFactorTwoUseTheirRatio) {
  // h and h / 4: first order assumed, r = 4: the limit 0.85 + 0.05 / 3.
  const RefinementEstimate e = estimate_refinement({{0, 0.8}, {-2, 0.85}});
  EXPECT_NEAR(*e.extrapolated, 0.85 + 0.05 / 3, 1e-12);
}

}  // namespace
}  // namespace swctt
