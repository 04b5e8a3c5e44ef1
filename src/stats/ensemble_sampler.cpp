/*
 * Samples a density with an ensemble of walkers that propose moves from one another's places.
 * run_ensemble checks the start, evaluates it, then moves one half of the walkers at a time
 * against the other and records all places after each step. Every walker has its own random
 * stream, place and log density, so the moves of a half can run in parallel without locks.
 * starting_ensemble can draw the places to begin from, and the EnsembleChain methods cut the flat
 * result into per-walker or pooled values.
 */
#include "stats/ensemble_sampler.h"

#include <cmath>
#include <limits>
#include <string>

#include "parallel/thread_pool.h"
#include "state/error.h"
#include "stats/random_draws.h"

namespace swctt {

namespace {

void check_start(const std::vector<std::vector<double>>& start, double stretch) {
  const std::size_t walkers = start.size();
  if (walkers == 0) throw Error("the ensemble sampler needs walkers");
  const std::size_t d = start.front().size();
  if (d == 0) throw Error("the ensemble sampler needs at least one value to sample");
  // Three sampled values, for example, need at least 6 walkers; an odd number could not be split
  // into equal halves.
  if (walkers % 2 != 0 || walkers < 2 * d) {
    throw Error("the ensemble sampler needs an even number of walkers, at least twice the " +
                std::to_string(d) + " values sampled; " + std::to_string(walkers) + " given");
  }
  for (const std::vector<double>& x : start) {
    // Has to come before the spread check, which indexes every walker by the first one's size.
    if (x.size() != d)
      throw Error("the ensemble sampler's walkers start with unequal numbers of values");
  }
  for (std::size_t j = 0; j < d; ++j) {
    bool spread = false;
    // One walker that differs from the first is enough: a proposal lies on the line through two
    // walkers, so a value they all share would stay fixed.
    for (const std::vector<double>& x : start) spread = spread || x[j] != start.front()[j];
    if (!spread) {
      throw Error("the ensemble sampler's walkers all start at one value of value " +
                  std::to_string(j + 1) + ": the stretch moves could never change it");
    }
  }
  if (!(stretch > 1)) throw Error("the ensemble sampler's stretch factor must exceed 1");
}

// A NaN would pass the equality test for a density of 0 in the move; as -inf it is rejected there
// and refused at the start.
double nan_as_zero_density(double log_p) {
  return std::isnan(log_p) ? -std::numeric_limits<double>::infinity() : log_p;
}

}  // namespace

std::vector<double> EnsembleChain::acceptance_fractions() const {
  std::vector<double> fractions;
  for (const std::size_t a : accepted) {
    fractions.push_back(steps == 0 ? 0 : static_cast<double>(a) / static_cast<double>(steps));
  }
  return fractions;
}

// Returns one vector per walker even when from is at or past the end; the vectors are then empty.
std::vector<std::vector<double>> EnsembleChain::series(std::size_t j, std::size_t from) const {
  std::vector<std::vector<double>> out(walkers);
  for (std::size_t w = 0; w < walkers; ++w) {
    for (std::size_t s = from; s < steps; ++s) out[w].push_back(value(s, w, j));
  }
  return out;
}

std::vector<double> EnsembleChain::pooled(std::size_t j, std::size_t from, std::size_t thin) const {
  std::vector<double> out;
  // A thin of 0 counts as 1, since the loop would otherwise never advance. With from 10, thin 5
  // and 25 steps, the steps taken are 10, 15 and 20.
  for (std::size_t s = from; s < steps; s += (thin == 0 ? 1 : thin)) {
    for (std::size_t w = 0; w < walkers; ++w) out.push_back(value(s, w, j));
  }
  return out;
}

EnsembleChain run_ensemble(const LogDensity& log_density,
                           const std::vector<std::vector<double>>& start,
                           const EnsembleSettings& settings) {
  const double a = settings.stretch;
  check_start(start, a);
  EnsembleChain chain;
  chain.walkers = start.size();
  chain.dimension = start.front().size();
  chain.steps = settings.steps;
  chain.accepted.assign(chain.walkers, 0);
  chain.samples.reserve(chain.steps * chain.walkers * chain.dimension);
  chain.log_density.reserve(chain.steps * chain.walkers);

  std::vector<std::vector<double>> x = start;
  std::vector<double> log_p(chain.walkers);
  for_each_index(settings.pool, chain.walkers,
                 [&](std::size_t k) { log_p[k] = nan_as_zero_density(log_density(k, x[k])); });
  // Checked after the parallel evaluation, so the error names the lowest-numbered bad walker
  // whatever order the threads ran in.
  for (std::size_t k = 0; k < chain.walkers; ++k) {
    if (!std::isfinite(log_p[k])) {
      throw Error("the ensemble sampler's walker " + std::to_string(k + 1) +
                  " starts where the density is 0");
    }
  }
  // Built once, outside the step loop, so that each walker continues its own sequence from step to
  // step.
  std::vector<RandomStream> streams;
  streams.reserve(chain.walkers);
  for (std::size_t k = 0; k < chain.walkers; ++k) {
    streams.emplace_back(settings.seed, DrawStream::kWalkerMoves, k);
  }

  const std::size_t half = chain.walkers / 2;
  const auto d = static_cast<double>(chain.dimension);
  for (std::size_t step = 0; step < chain.steps; ++step) {
    for (std::size_t moving = 0; moving < 2; ++moving) {
      // With 8 walkers the first pass moves 0 to 3 against 4 to 7, and the second moves 4 to 7
      // against the places just updated.
      const std::size_t first = moving * half;
      const std::size_t other = (1 - moving) * half;
      // Each call writes only entries of its own walker k and reads places only from the resting
      // half. Picking j from the moving half would race with its updates.
      for_each_index(settings.pool, half, [&](std::size_t i) {
        const std::size_t k = first + i;
        RandomStream& random = streams[k];
        const std::size_t j = other + random.index_below(half);
        // z = ((a - 1) u + 1)^2 / a has the density 1 / sqrt(z) on [1/a, a].
        const double root = (a - 1) * random.uniform() + 1;
        // For a = 2, u = 0 gives z = 1/2, u = 0.5 gives 1.125 and u near 1 approaches 2.
        const double z = root * root / a;
        // Drawn before the density is known, so a rejected proposal uses up as many draws as an
        // accepted one and the stream stays in step.
        const double log_u = std::log(random.uniform_open());
        std::vector<double> y(chain.dimension);
        for (std::size_t v = 0; v < chain.dimension; ++v) y[v] = x[j][v] + z * (x[k][v] - x[j][v]);
        const double log_p_y = nan_as_zero_density(log_density(k, y));
        // Returning here keeps log_p[k] from ever becoming -inf, which the difference below relies
        // on.
        if (log_p_y == -std::numeric_limits<double>::infinity()) return;
        // The acceptance rule in logarithms, which avoids overflow and underflow of the densities.
        // With d = 1 the stretch term vanishes and only the density ratio counts.
        if (log_u < (d - 1) * std::log(z) + log_p_y - log_p[k]) {
          x[k] = std::move(y);
          log_p[k] = log_p_y;
          ++chain.accepted[k];
        }
      });
    }
    // Runs after both halves have moved. A walker whose proposal was rejected is recorded again at
    // its old place, which the chain needs to weight places correctly.
    for (std::size_t k = 0; k < chain.walkers; ++k) {
      chain.samples.insert(chain.samples.end(), x[k].begin(), x[k].end());
      chain.log_density.push_back(log_p[k]);
    }
    if (settings.progress) settings.progress(step + 1);
  }
  return chain;
}

std::vector<std::vector<double>> starting_ensemble(
    const std::vector<double>& center, const std::vector<double>& scales, std::size_t walkers,
    std::uint64_t seed, const std::function<bool(const std::vector<double>&)>& inside) {
  if (center.size() != scales.size()) {
    throw Error("a starting ensemble needs one scale per value");
  }
  for (const double s : scales) {
    if (!(s > 0) || !std::isfinite(s)) throw Error("a starting ensemble needs positive scales");
  }
  constexpr int kTries = 100;
  std::vector<std::vector<double>> ensemble;
  for (std::size_t w = 0; w < walkers; ++w) {
    // Seeded by the walker's index and kept across its attempts, so each retry draws new values
    // and one walker's retries do not shift another's draws.
    RandomStream random(seed, DrawStream::kWalkerStart, w);
    std::vector<double> x(center.size());
    bool placed = false;
    for (int attempt = 0; attempt < kTries && !placed; ++attempt) {
      for (std::size_t v = 0; v < x.size(); ++v) x[v] = random.normal(center[v], scales[v]);
      // Without an inside test the first draw is taken.
      placed = !inside || inside(x);
    }
    if (!placed) {
      throw Error("the sampler's walker " + std::to_string(w + 1) + " found no start inside in " +
                  std::to_string(kTries) + " draws about the centre");
    }
    ensemble.push_back(std::move(x));
  }
  return ensemble;
}

}  // namespace swctt
