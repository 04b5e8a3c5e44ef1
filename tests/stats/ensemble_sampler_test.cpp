// The stretch-move sampler against targets of known moments: a correlated
// 2-D Gaussian, a 5-D Gaussian of unequal scales (where a wrong z^(d-1)
// factor shows), a uniform box (proposals outside it refused). The chain is
// bit-identical on any number of threads, and the callback never sees one
// walker twice at once.
#include "stats/ensemble_sampler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "parallel/thread_pool.h"
#include "state/error.h"
#include "stats/chain_diagnostics.h"

namespace swctt {
namespace {

// The sampling tests share one path: starting_ensemble scatters walkers about a centre,
// run_ensemble moves them under a LogDensity, and the returned chain is read back through pooled()
// and its raw arrays. The densities here are logarithms without normalising constants, since the
// stretch move uses only differences of them. The moments test passes the chain through
// diagnose_chain first, because the burn-in and τ it yields decide which steps count and how tight
// a tolerance is fair. Fixed seeds make each outcome repeatable. The remaining tests pin the
// chain's layout, the progress calls and the exact refusals.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The length of mean sets the number of values sampled, so sd must match it, and at least two
// values are needed for the correlation check.
struct Target {
  const char* name;
  LogDensity log_density;
  std::vector<double> mean, sd;
  double correlation;  ///< of values 0 and 1
  double correlation_tolerance;
};

// Mean 1, -2; SDs 2, 0.5; correlation 0.8.
double gaussian_2d(const std::vector<double>& x) {
  // u and v are offsets in SDs: x = (3, -1.5) gives u = v = 1 and a log density of -(1 - 1.6 + 1)
  // / 0.72 = -0.556.
  const double u = (x[0] - 1) / 2;
  const double v = (x[1] + 2) / 0.5;
  constexpr double rho = 0.8;
  return -(u * u - 2 * rho * u * v + v * v) / (2 * (1 - rho * rho));
}

// Independent values of mean 0, value j with SD j + 1. Exactly five are read, so a caller with
// fewer must pad with zeros, which add nothing to the sum.
double gaussian_5d(const std::vector<double>& x) {
  double sum = 0;
  for (std::size_t j = 0; j < 5; ++j) {
    const double z = x[j] / static_cast<double>(j + 1);
    sum += z * z;
  }
  return -sum / 2;
}

// Uniform on [0, 1] x [0, 2].
double box(const std::vector<double>& x) {
  // The edges count as inside. A constant 0 serves as the log of a flat density, and -infinity is
  // the log of density 0.
  return x[0] >= 0 && x[0] <= 1 && x[1] >= 0 && x[1] <= 2 ? 0 : -kInfinity;
}

// The density as the sampler takes it, the same for every walker.
LogDensity of(double (*density)(const std::vector<double>&)) {
  // The function pointer is captured by value, so the returned callable stays valid after this
  // call ends.
  return [density](std::size_t, const std::vector<double>& x) { return density(x); };
}

// Pearson's correlation in two passes, means first. Both series must have equal length; a constant
// one gives 0 / 0, a NaN that fails the comparison.
double correlation(const std::vector<double>& a, const std::vector<double>& b) {
  const auto n = static_cast<double>(a.size());
  double ma = 0, mb = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    ma += a[i] / n;
    mb += b[i] / n;
  }
  double sab = 0, saa = 0, sbb = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    sab += (a[i] - ma) * (b[i] - mb);
    saa += (a[i] - ma) * (a[i] - ma);
    sbb += (b[i] - mb) * (b[i] - mb);
  }
  return sab / std::sqrt(saa * sbb);
}

TEST(EnsembleSampler, ReproducesTargetsOfKnownMoments) {
  // A uniform range of width w has SD w / sqrt(12): 0.289 for the first side and twice that for
  // the second, of width 2.
  const double box_sd = 1 / std::sqrt(12.0);
  const Target targets[] = {
      {"correlated 2-D Gaussian", of(gaussian_2d), {1, -2}, {2, 0.5}, 0.8, 0.015},
      {"5-D Gaussian", of(gaussian_5d), {0, 0, 0, 0, 0}, {1, 2, 3, 4, 5}, 0, 0.05},
      {"uniform box", of(box), {0.5, 1}, {box_sd, 2 * box_sd}, 0, 0.05},
  };
  for (const Target& target : targets) {
    SCOPED_TRACE(target.name);
    const std::size_t d = target.mean.size();
    // Started in a small ball away from the mean: the burn-in must drop the way in.
    std::vector<double> center, scales;
    for (std::size_t j = 0; j < d; ++j) {
      // Value 0 of the first target starts about 1 + 2 x 0.4 = 1.8 with a scale of 0.02. For the
      // box, the centre is (0.615, 1.23), well inside, so no walker starts at density 0.
      center.push_back(target.mean[j] + target.sd[j] * 0.4);
      scales.push_back(target.sd[j] * 0.01);
    }
    EnsembleSettings settings;
    settings.steps = 12000;
    settings.seed = 17;
    // 32 walkers are even in number and more than twice the 5 values of the largest target, as the
    // sampler demands. They give 384,000 rows before the burn-in is dropped.
    const EnsembleChain chain = run_ensemble(
        target.log_density, starting_ensemble(center, scales, 32, settings.seed), settings);
    std::vector<std::string> names;
    // One letter names each value; a target of more than five values would need a longer string.
    for (std::size_t j = 0; j < d; ++j) names.push_back(std::string(1, "abcde"[j]));
    const ChainDiagnostics diagnostics = diagnose_chain(chain, names);
    // The chains are long enough for every target.
    for (const ChainWarning& warning : diagnostics.warnings) {
      EXPECT_NE(warning.kind, ChainWarning::Kind::kShortChain) << warning.message;
    }
    std::vector<std::vector<double>> kept;
    for (std::size_t j = 0; j < d; ++j) {
      SCOPED_TRACE(j);
      kept.push_back(chain.pooled(j, diagnostics.burn_in, 1));
      // This reference holds only until the next push_back to kept, which comes in the next pass
      // of the loop.
      const std::vector<double>& x = kept.back();
      const auto n = static_cast<double>(x.size());
      double sum = 0, squares = 0;
      for (const double v : x) sum += v;
      const double mean = sum / n;
      for (const double v : x) squares += (v - mean) * (v - mean);
      const double sd = std::sqrt(squares / (n - 1));
      // The mean's standard error, sd sqrt(τ / n), is 0.9 to 1.3 % of the SD
      // here (the spread of means over 400 seeds is some 10 % more: the
      // walkers are not quite independent); the SD's is below 1 %.
      const double error = sd * std::sqrt(diagnostics.tau[j].tau / n);
      // Bounding the error first gives the next check its meaning: 0.05 SD is then at least 3.5
      // standard errors, so a correct sampler rarely misses it.
      EXPECT_LT(error, 0.014 * target.sd[j]);
      EXPECT_NEAR(mean, target.mean[j], 0.05 * target.sd[j]);
      EXPECT_NEAR(sd, target.sd[j], 0.03 * target.sd[j]);
    }
    // The correlation's standard error: (1 - rho^2) sqrt(τ / n), 0.004 and 0.012.
    EXPECT_NEAR(correlation(kept[0], kept[1]), target.correlation, target.correlation_tolerance);
    // One fraction for each walker, so a single stuck walker fails here even if the pooled moments
    // look right.
    const std::vector<double> fractions = chain.acceptance_fractions();
    for (const double f : fractions) {
      EXPECT_GT(f, 0.1);
      EXPECT_LT(f, 0.9);
    }
  }
}

TEST(EnsembleSampler, SameChainOnAnyNumberOfThreads) {
  // Each call writes the walker it is for into a slot of its own; a second
  // call for a walker while one runs would find its slot taken.
  std::vector<std::unique_ptr<std::atomic<bool>>> busy;
  // Atomics can be neither copied nor moved, which a growing vector requires, so each flag sits
  // behind a pointer.
  for (int w = 0; w < 16; ++w) busy.push_back(std::make_unique<std::atomic<bool>>(false));
  std::atomic<int> overlaps{0};
  const LogDensity target = [&](std::size_t walker, const std::vector<double>& x) {
    // exchange returns the old value: true means another call for this walker has not yet reached
    // its store(false).
    if (busy[walker]->exchange(true)) ++overlaps;
    // Four values: the correlated pair, then two independent ones of SD 1 and 2, with zeros
    // filling the rest. The work lies between the two flag writes so that an overlap can be seen.
    const double value = gaussian_2d(x) + gaussian_5d({x[2], x[3], 0, 0, 0});
    busy[walker]->store(false);
    return value;
  };
  const std::vector<std::vector<double>> start =
      starting_ensemble({1, -2, 0, 0}, {0.1, 0.1, 0.1, 0.1}, 16, 3);
  EnsembleSettings settings;
  settings.steps = 300;
  settings.seed = 5;
  // The reference chain, run before any pool is set.
  const EnsembleChain one = run_ensemble(target, start, settings);
  // Five threads cannot share 16 walkers evenly, so uneven splits are covered too.
  for (const unsigned threads : {2u, 5u, 8u}) {
    SCOPED_TRACE(threads);
    ThreadPool pool(threads);
    settings.pool = &pool;
    const EnsembleChain many = run_ensemble(target, start, settings);
    // Exact equality, not closeness: a different order of draws or of updates would show in the
    // bits.
    EXPECT_EQ(many.samples, one.samples);
    EXPECT_EQ(many.log_density, one.log_density);
    EXPECT_EQ(many.accepted, one.accepted);
  }
  EXPECT_EQ(overlaps.load(), 0);
  // The last pool was destroyed with its loop pass, so the pointer must be cleared before another
  // run.
  settings.pool = nullptr;
  settings.seed = 6;
  // Same start, new seed: this rules out a sampler that ignores its seed and would pass the
  // comparisons above.
  EXPECT_NE(run_ensemble(target, start, settings).samples, one.samples);
}

TEST(EnsembleSampler, ReportsProgressAndKeepsEveryStep) {
  std::vector<std::size_t> done;
  EnsembleSettings settings;
  settings.steps = 5;
  settings.progress = [&](std::size_t steps) { done.push_back(steps); };
  const EnsembleChain chain =
      run_ensemble(of(gaussian_2d), starting_ensemble({1, -2}, {1, 1}, 6, 1), settings);
  // One call after each step, in order, counting from 1.
  EXPECT_EQ(done, (std::vector<std::size_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(chain.samples.size(), 5u * 6 * 2);
  EXPECT_EQ(chain.log_density.size(), 5u * 6);
  for (std::size_t s = 0; s < 5; ++s) {
    for (std::size_t w = 0; w < 6; ++w) {
      // Rows run by step, then walker: step 2, walker 3 is entry 15. Equality is exact because the
      // same stored values are evaluated again, which also shows that a refused move keeps the old
      // density with the old position.
      EXPECT_EQ(chain.log_density[s * 6 + w],
                gaussian_2d({chain.value(s, w, 0), chain.value(s, w, 1)}));
    }
  }
  EXPECT_EQ(chain.series(1, 3).at(2).size(), 2u);
  EXPECT_EQ(chain.pooled(0, 1, 2).size(), 2u * 6);  // steps 1 and 3
}

TEST(EnsembleSampler, RefusesEnsemblesThatCannotSample) {
  const LogDensity flat = [](std::size_t, const std::vector<double>&) { return 0.0; };
  const LogDensity positive = [](std::size_t, const std::vector<double>& x) {
    return x[0] > 0 ? 0.0 : -kInfinity;
  };
  EnsembleSettings settings;
  settings.steps = 2;
  struct Case {
    int line;
    LogDensity target;
    std::vector<std::vector<double>> start;
    double stretch;
    const char* message;
  };
  // The first two cases split one rule: 3 walkers are odd, while 2 are even but fewer than 2 x 2.
  // Messages count values and walkers from 1.
  const Case cases[] = {
      {__LINE__,
       flat,
       {{1, 2}, {2, 1}, {3, 3}},
       2,
       "the ensemble sampler needs an even number of walkers, at least twice the 2 values "
       "sampled; 3 given"},
      {__LINE__,
       flat,
       {{1, 2}, {2, 1}},
       2,
       "the ensemble sampler needs an even number of walkers, at least twice the 2 values "
       "sampled; 2 given"},
      {__LINE__,
       flat,
       {{1, 2}, {2, 2}, {3, 2}, {4, 2}},
       2,
       "the ensemble sampler's walkers all start at one value of value 2: the stretch moves could "
       "never change it"},
      {__LINE__,
       flat,
       {{1, 2}, {2}, {3, 2}, {4, 1}},
       2,
       "the ensemble sampler's walkers start with unequal numbers of values"},
      {__LINE__,
       positive,
       {{1}, {-1}},
       2,
       "the ensemble sampler's walker 2 starts where the density is 0"},
      {__LINE__, flat, {{1}, {2}}, 1, "the ensemble sampler's stretch factor must exceed 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The settings are shared by the cases, so the stretch is set anew for each.
    settings.stretch = c.stretch;
    try {
      run_ensemble(c.target, c.start, settings);
      // Reached only if nothing was thrown; it records a failure without throwing, so the handler
      // below is not entered.
      ADD_FAILURE() << "refused nothing";
    } catch (const Error& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

TEST(EnsembleSampler, StartingEnsembleStaysInside) {
  // The centre (0, 0) itself fails this test, so the start has to be filtered, not merely
  // scattered.
  const auto inside = [](const std::vector<double>& x) { return x[0] > 0; };
  const std::vector<std::vector<double>> start = starting_ensemble({0, 0}, {1, 1}, 40, 9, inside);
  ASSERT_EQ(start.size(), 40u);
  for (const std::vector<double>& x : start) EXPECT_GT(x[0], 0);
  EXPECT_EQ(starting_ensemble({0, 0}, {1, 1}, 40, 9, inside), start);
  EXPECT_NE(starting_ensemble({0, 0}, {1, 1}, 40, 10, inside), start);
  // A condition that no point meets must end in an Error, not an endless search.
  EXPECT_THROW(starting_ensemble({0}, {1}, 4, 9, [](const std::vector<double>&) { return false; }),
               Error);
  // Unequal lengths of centre and scales, then a scale of 0, which would start all walkers at one
  // point.
  EXPECT_THROW(starting_ensemble({0, 0}, {1}, 4, 9), Error);
  EXPECT_THROW(starting_ensemble({0}, {0}, 4, 9), Error);
}

}  // namespace
}  // namespace swctt
