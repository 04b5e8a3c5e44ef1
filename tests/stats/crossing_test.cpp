// Bracketing and TOMS 748 on functions with known crossings, in both
// directions; no crossing up to the limit; evaluations running out; a
// function that cannot be evaluated.
#include "stats/crossing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "state/error.h"

namespace swctt {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(Crossing, FindsKnownCrossings) {
  struct Case {
    int line;
    std::function<double(double)> f;
    double start, step, limit, root;
  };
  const Case cases[] = {
      {__LINE__, [](double x) { return x * x - 2; }, 0, 0.1, 10, std::sqrt(2.0)},
      // the fixed point of cos (the Dottie number)
      {__LINE__, [](double x) { return std::cos(x) - x; }, 0, 0.1, 2, 0.7390851332151607},
      // a parabola about its minimum, a profile's shape: both ways out
      {__LINE__, [](double x) { return (x - 1) * (x - 1) - 0.25; }, 1, 0.05, kInfinity, 1.5},
      {__LINE__, [](double x) { return (x - 1) * (x - 1) - 0.25; }, 1, -0.05, -kInfinity, 0.5},
      // far from the first step: the bracket must grow
      {__LINE__, [](double x) { return std::exp(x) - 1000; }, 0, 0.01, kInfinity, std::log(1000.0)},
      // from a positive start
      {__LINE__, [](double x) { return 1 - x; }, 0, 0.3, 5, 1},
      // a bracketing point lands on the crossing
      {__LINE__, [](double x) { return x - 0.5; }, 0, 0.5, 3, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    CrossingSettings settings;
    settings.tolerance = 1e-10;
    const Crossing found = find_crossing(c.f, c.start, c.f(c.start), c.step, c.limit, settings);
    EXPECT_EQ(found.outcome, Crossing::Outcome::kFound);
    EXPECT_NEAR(found.x, c.root, 1e-10);
    // The crossing lies between the ends of the last bracket.
    EXPECT_LE(std::min(found.inside, found.outside), c.root + 1e-10);
    EXPECT_GE(std::max(found.inside, found.outside), c.root - 1e-10);
    // Each evaluation of a profile is a fit: the search must stay short.
    EXPECT_LE(found.evaluations, 25);
  }
}

TEST(Crossing, NoCrossingUpToTheLimit) {
  // Below 0 everywhere: the search reaches the limit and says so.
  int calls = 0;
  const auto f = [&](double x) {
    ++calls;
    return -1 / (1 + x * x);
  };
  const Crossing c = find_crossing(f, 0, -1, 0.1, 5, {});
  EXPECT_EQ(c.outcome, Crossing::Outcome::kAtLimit);
  EXPECT_EQ(c.x, 5);
  EXPECT_EQ(c.inside, 5);
  // 0.1, 0.3, 0.7, 1.5, 3.1, then the limit
  EXPECT_EQ(c.evaluations, 6);
  EXPECT_EQ(calls, 6);

  // Without a limit the evaluations run out.
  CrossingSettings settings;
  settings.max_evaluations = 20;
  const Crossing open = find_crossing(f, 0, -1, 0.1, kInfinity, settings);
  EXPECT_EQ(open.outcome, Crossing::Outcome::kOutOfSteps);
  EXPECT_EQ(open.evaluations, 20);
  EXPECT_GT(open.x, 1e5);

  // Evaluations that run out while the bracket closes.
  settings.max_evaluations = 6;
  settings.tolerance = 1e-14;
  const Crossing short_of =
      find_crossing([](double x) { return std::cos(x) - x; }, 0, 1, 0.1, 2, settings);
  EXPECT_EQ(short_of.outcome, Crossing::Outcome::kOutOfSteps);
  EXPECT_EQ(short_of.evaluations, 6);
  EXPECT_LE(std::min(short_of.inside, short_of.outside), 0.7390851332151607);
  EXPECT_GE(std::max(short_of.inside, short_of.outside), 0.7390851332151607);
}

TEST(Crossing, StopsWhereTheFunctionCannotBeEvaluated) {
  // Not finite beyond 0.9 while bracketing from 0: points 0.1, 0.3, 0.7, 1.5.
  const Crossing bracketing =
      find_crossing([](double x) { return x > 0.9 ? NAN : x - 2; }, 0, -2, 0.1, 10, {});
  EXPECT_EQ(bracketing.outcome, Crossing::Outcome::kUnevaluable);
  EXPECT_EQ(bracketing.x, 1.5);
  // Bracketed by 0.7 and 1.5, then not finite between 0.9 and 1.2.
  const auto holed = [](double x) { return x > 0.9 && x < 1.2 ? NAN : x - 1; };
  const Crossing closing = find_crossing(holed, 0, -1, 0.1, 10, {});
  EXPECT_EQ(closing.outcome, Crossing::Outcome::kUnevaluable);
  EXPECT_GT(closing.x, 0.9);
  EXPECT_LT(closing.x, 1.2);
}

TEST(Crossing, RefusesAStartOrStepThatCannotWork) {
  const auto f = [](double x) { return x - 1; };
  EXPECT_THROW(find_crossing(f, 1, 0, 0.1, 5, {}), Error);    // no sign at the start
  EXPECT_THROW(find_crossing(f, 0, -1, -0.1, 5, {}), Error);  // away from the limit
  EXPECT_THROW(find_crossing(f, 0, -1, 0, 5, {}), Error);     // no step
  CrossingSettings settings;
  settings.growth = 1;
  EXPECT_THROW(find_crossing(f, 0, -1, 0.1, 5, settings), Error);
}

}  // namespace
}  // namespace swctt
