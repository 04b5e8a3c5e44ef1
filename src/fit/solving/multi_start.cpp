#include "fit/solving/multi_start.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "fit/model/forward_model.h"
#include "parallel/thread_pool.h"
#include "state/error.h"
#include "stats/random_draws.h"

namespace swctt {

namespace {

constexpr int kUsage = 2;
// An open upper end of a start range: this many times the start.
constexpr double kOpenEndFactor = 4;
// The share of the total flow a start leaves the last layer at least.
constexpr double kLeastLastShare = 0.001;

// A permutation of 0 .. n-1 by Fisher-Yates, from the stream's own draws so
// that it does not depend on the standard library.
std::vector<std::size_t> permutation(std::size_t n, RandomStream& random) {
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  for (std::size_t i = n; i > 1; --i) std::swap(order[i - 1], order[random.index_below(i)]);
  return order;
}

// Scales the free flow fractions of `x` down together when they leave the
// last layer less than its least share of the total.
void leave_the_last_layer_its_share(const ParameterSet& parameters, std::vector<double>& x) {
  const std::vector<LayerInputs>& layers = parameters.base().layers;
  double room = parameters.total_flow() * (1 - kLeastLastShare);
  double flows = 0;
  for (std::size_t i = 0; i + 1 < layers.size(); ++i) {
    const int free = parameters.find("FLOW" + std::to_string(i + 1));
    if (free < 0) {
      room -= layers[i].FFLOW;  // as the base deck has it
    } else {
      flows += x[static_cast<std::size_t>(free)];
    }
  }
  if (!(flows > room) || !(room > 0)) return;
  for (std::size_t j = 0; j < x.size(); ++j) {
    const FreeParameter& p = parameters.parameters()[j];
    if (p.kind == ParameterKind::kFlow) {
      x[j] = std::max(p.lower, static_cast<double>(static_cast<float>(x[j] * room / flows)));
    }
  }
}

}  // namespace

std::vector<StartRange> start_ranges(const ParameterSet& parameters) {
  std::vector<StartRange> ranges;
  for (const FreeParameter& p : parameters.parameters()) {
    StartRange r{p.lower, p.upper};
    if (std::isinf(p.upper)) r.high = kOpenEndFactor * std::max(p.start, p.lower);
    if (!std::isfinite(r.low) || !(r.high > r.low)) {
      throw Error("--starts: '" + p.name +
                      "' has no range to spread starts over (give it bounds: --bounds " + p.name +
                      "=LO:HI)",
                  kUsage);
    }
    ranges.push_back(r);
  }
  return ranges;
}

std::vector<std::vector<double>> latin_hypercube_starts(const ParameterSet& parameters, int count,
                                                        std::uint64_t seed) {
  std::vector<std::vector<double>> starts{parameters.start()};
  if (count <= 1) return starts;
  const std::vector<StartRange> ranges = start_ranges(parameters);
  const auto points = static_cast<std::size_t>(count - 1);
  const std::size_t n = ranges.size();
  starts.resize(points + 1, std::vector<double>(n));
  for_each_draw(nullptr, n, seed, DrawStream::kFitStarts, [&](std::size_t j, RandomStream& random) {
    const std::vector<std::size_t> strata = permutation(points, random);
    const StartRange& r = ranges[j];
    for (std::size_t i = 0; i < points; ++i) {
      const double place =
          (static_cast<double>(strata[i]) + random.uniform()) / static_cast<double>(points);
      starts[i + 1][j] = static_cast<float>(r.low + place * (r.high - r.low));
    }
  });
  for (std::size_t i = 1; i < starts.size(); ++i)
    leave_the_last_layer_its_share(parameters, starts[i]);
  return starts;
}

std::vector<std::size_t> distinct_optima(const std::vector<StartFit>& starts, std::size_t best) {
  const FitResult& top = *starts[best].fit;
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    if (i == best || !starts[i].fit) continue;
    const FitResult& f = *starts[i].fit;
    if (f.converged && f.undetermined.empty() && f.cost <= kAlternativeCost * top.cost) {
      order.push_back(i);
    }
  }
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return starts[a].fit->cost < starts[b].fit->cost;
  });
  // Two optima differ where a value is apart by more than the larger of its
  // standard errors; without them, by more than the model's precision.
  auto differ = [](const FitResult& a, const FitResult& b) {
    for (std::size_t j = 0; j < a.values.size(); ++j) {
      const FittedValue& u = a.values[j];
      const FittedValue& v = b.values[j];
      const double noise = 1e-4 * std::max({std::abs(u.value), std::abs(v.value), 0.01});
      const double apart =
          std::max({u.standard_error.value_or(0), v.standard_error.value_or(0), noise});
      if (std::abs(u.value - v.value) > apart) return true;
    }
    return false;
  };
  std::vector<std::size_t> kept;
  for (const std::size_t i : order) {
    const FitResult& f = *starts[i].fit;
    bool distinct = differ(f, top);
    for (const std::size_t k : kept) distinct = distinct && differ(f, *starts[k].fit);
    if (distinct) kept.push_back(i);
  }
  return kept;
}

MultiStartResult fit_from_starts(const ParameterSet& parameters, const Misfit& misfit,
                                 const FitSettings& settings, int count, std::uint64_t seed,
                                 const FitReporter& reporter, const StartReporter& done,
                                 const StopSignal* stop) {
  MultiStartResult result;
  const std::vector<std::vector<double>> starts = latin_hypercube_starts(parameters, count, seed);
  result.starts.resize(starts.size());
  // Each start's own reporter: the given one for a single start; with
  // several, only the stop between iterations.
  FitReporter quiet;
  quiet.iteration = [&](int, double, const std::vector<std::string>&, const std::vector<double>&) {
    check_stop(stop);
  };
  const FitReporter& each = starts.size() == 1 ? reporter : quiet;

  std::mutex reported;
  std::vector<bool> finished(starts.size(), false);
  std::size_t next = 0;
  auto fit_one = [&](std::size_t i) {
    StartFit& s = result.starts[i];
    s.start = starts[i];
    check_stop(stop);
    ForwardModel model;
    try {
      s.fit = fit_in_stages(parameters, s.start, misfit, model, settings, each);
    } catch (const Error& error) {
      // The parameters' own start fails as a fit from it alone would; a
      // stop is a stop wherever it came.
      if (i == 0 || (stop != nullptr && stop->load() != 0)) throw;
      s.failure = error.what();
    }
    if (!done) return;
    const std::lock_guard<std::mutex> lock(reported);
    finished[i] = true;
    for (; next < finished.size() && finished[next]; ++next) done(next, result.starts[next]);
  };
  if (settings.pool != nullptr && starts.size() > 1) {
    settings.pool->parallel_for(starts.size(), fit_one);
  } else {
    for (std::size_t i = 0; i < starts.size(); ++i) fit_one(i);
  }
  for (std::size_t i = 0; i < result.starts.size(); ++i) {
    const StartFit& s = result.starts[i];
    if (!s.fit) continue;
    result.forward_runs += s.fit->forward_runs;
    if (s.fit->cost < result.starts[result.best].fit->cost) result.best = i;
  }
  result.alternatives = distinct_optima(result.starts, result.best);
  return result;
}

}  // namespace swctt
