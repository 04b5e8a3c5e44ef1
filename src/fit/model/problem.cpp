/*
 * Gives a fit the residuals and their derivatives at a point x, running the model as rarely as it
 * can. Points are cached under their values rounded to float, most recently used first, and both
 * residuals() and jacobian() go through point(), which leaves the wanted entry at the front. The
 * derivatives come from finite differences: values that change the run are probed on separate
 * models through the pool, while the misfit's own values reuse the centre's model values.
 */
#include "fit/model/problem.h"

#include <algorithm>
#include <cmath>

#include "fit/free_values/response_values.h"
#include "parallel/thread_pool.h"
#include "state/error.h"

namespace swctt {

namespace {

// Probe numbers from here on are of the probes that run nothing.
constexpr int kAdjusted = 1 << 20;

}  // namespace

FitProblem::FitProblem(const ParameterSet& parameters, const Misfit& misfit, ForwardModel& model,
                       ThreadPool* pool)
    : parameters_(parameters), misfit_(misfit), model_(model), pool_(pool) {
  // Both kinds of tracer cost 2 runs per point with the deck model but 1 with the field model; a
  // misfit of C alone costs 1 in either.
  const bool run = misfit.uses(Tracer::kA) || misfit.uses(Tracer::kB);
  const bool cover = misfit.uses(Tracer::kC);
  // The field model's run gives the cover tracer too.
  runs_per_point_ = run && cover && parameters.base().field ? 1 : (run ? 1 : 0) + (cover ? 1 : 0);
}

FitProblem::~FitProblem() = default;

// Writes only to its arguments and the model passed in, so that run_all can call it for several
// probes at once. The model values it leaves are those before adjustment.
bool FitProblem::run(ForwardModel& model, const std::vector<float>& key,
                     std::vector<double>& model_values, std::vector<double>& out,
                     std::string& failure) const {
  model_values.resize(misfit_.size());
  const std::vector<double> x(key.begin(), key.end());
  try {
    misfit_.model_values(misfit_.respond(model, parameters_.apply(x.data())), model_values.data());
  } catch (const Error& error) {
    failure = error.what();
    return false;
  }
  return residuals_from(key, model_values, out, failure);
}

bool FitProblem::residuals_from(const std::vector<float>& key,
                                const std::vector<double>& model_values, std::vector<double>& out,
                                std::string& failure) const {
  out.resize(misfit_.size());
  const std::vector<double> x(key.begin(), key.end());
  misfit_.residuals_from(model_values.data(), parameters_.adjustment(x.data()), out.data());
  // One infinite or NaN residual makes the whole point fail, reported as a failed run is and not
  // thrown.
  if (std::all_of(out.begin(), out.end(), [](double r) { return std::isfinite(r); })) return true;
  failure = "the model's response is not finite";
  return false;
}

bool FitProblem::run(const std::vector<float>& key, std::vector<double>& model_values,
                     std::vector<double>& out) {
  runs_ += runs_per_point_;
  return run(model_, key, model_values, out, last_failure_);
}

void FitProblem::run_all(std::vector<Probe>& probes) {
  // Each probe gets its own model, because a model holds a single run state. They are made before
  // the loop starts, so the list does not grow while probes use it, and are kept for later calls.
  while (probe_models_.size() < probes.size()) {
    probe_models_.push_back(std::make_unique<ForwardModel>());
  }
  auto probe = [&](std::size_t i) {
    Probe& p = probes[i];
    std::vector<double> model_values;
    p.ok = run(*probe_models_[i], p.key, model_values, p.residuals, p.failure);
  };
  for_each_index(pool_, probes.size(), probe);
  // Added once after the loop, so the probes do not write to the shared counter.
  runs_ += static_cast<std::int64_t>(probes.size()) * runs_per_point_;
}

// Two x that round to the same floats share an entry. The reference holds only until the next
// call, which may reorder the cache or drop entries.
FitProblem::Point& FitProblem::point(const double* x) {
  std::vector<float> key(parameters_.size());
  for (std::size_t j = 0; j < key.size(); ++j) key[j] = static_cast<float>(x[j]);
  auto found =
      std::find_if(cache_.begin(), cache_.end(), [&](const Point& p) { return p.key == key; });
  if (found == cache_.end()) {
    // The last entry is the one unused for longest. Failed points are cached too, so asking for
    // one again does not run it again.
    if (cache_.size() == kCached) cache_.pop_back();
    Point fresh;
    fresh.ok = run(key, fresh.model, fresh.residuals);
    fresh.key = std::move(key);
    cache_.insert(cache_.begin(), std::move(fresh));
  } else {
    // Moves the found entry to the front and the ones before it back by one, keeping their order.
    std::rotate(cache_.begin(), found, found + 1);
  }
  return cache_.front();
}

bool FitProblem::residuals(const double* x, double* residuals) {
  const Point& p = point(x);
  if (p.ok) std::copy(p.residuals.begin(), p.residuals.end(), residuals);
  return p.ok;
}

// Central differences where both sides lie within the bounds, one-sided where only one does. The
// output is stored by rows: residual i, value j at i * n + j.
bool FitProblem::jacobian(const double* x, double* residuals_out, double* jacobian_out) {
  if (!residuals(x, residuals_out)) return false;
  const std::size_t m = misfit_.size();
  const std::size_t n = parameters_.size();
  // Copies: the runs below may push entries out of the cache.
  const std::vector<float> here = cache_.front().key;
  const std::vector<double> centre = cache_.front().residuals;
  const std::vector<double> centre_model = cache_.front().model;
  // A Jacobian already stored with the point is copied out without any probes.
  if (cache_.front().jacobian.empty()) {
    // The two sides of every value's difference, run together; a side that
    // is the point itself (at a bound) takes its residuals.
    struct Sides {
      double span = 0;
      int up = -1, down = -1;  ///< probes, or -1 for the point itself
    };
    std::vector<Sides> sides(n);
    std::vector<Probe> probes;
    std::vector<Probe> adjusted;  ///< steps of the misfit's own values: nothing to run
    for (std::size_t j = 0; j < n; ++j) {
      const FreeParameter& parameter = parameters_.parameters()[j];
      const double value = here[j];
      // The floor of 0.01 keeps the step above zero for a value at or near 0.
      const double h = kRelativeStep * std::max(std::abs(value), 0.01);
      std::vector<float> up = here;
      std::vector<float> down = here;
      // A step that would cross a bound is dropped, not shortened. For a value at its upper bound,
      // up stays at the point and the span is about h, not 2h.
      if (value + h <= parameter.upper) up[j] = static_cast<float>(value + h);
      if (value - h >= parameter.lower) down[j] = static_cast<float>(value - h);
      // Taken from the rounded floats, since those are the values the probes use; 2h would be
      // slightly off.
      sides[j].span = static_cast<double>(up[j]) - static_cast<double>(down[j]);
      // Neither side moved, so there is nothing to divide by; the column stays 0.
      if (sides[j].span == 0) continue;
      const bool runs = !is_response_kind(parameter.kind);
      // Probes that run come first; those that reuse the point's model values
      // are numbered after them.
      std::vector<Probe>& list = runs ? probes : adjusted;
      if (up != here) {
        // The index is the list's size before the push. The offset tells the lists apart: the
        // second adjusted probe is numbered 1048577.
        sides[j].up = static_cast<int>(list.size()) + (runs ? 0 : kAdjusted);
        list.push_back(Probe{std::move(up), false, {}, {}});
      }
      if (down != here) {
        sides[j].down = static_cast<int>(list.size()) + (runs ? 0 : kAdjusted);
        list.push_back(Probe{std::move(down), false, {}, {}});
      }
    }
    run_all(probes);
    // These values act only after the run, so the centre's model values still hold and no run is
    // counted.
    for (Probe& p : adjusted) p.ok = residuals_from(p.key, centre_model, p.residuals, p.failure);
    auto probe_at = [&](int side) -> const Probe& {
      return side >= kAdjusted ? adjusted[static_cast<std::size_t>(side - kAdjusted)]
                               : probes[static_cast<std::size_t>(side)];
    };
    std::vector<double> jacobian(m * n, 0);
    for (std::size_t j = 0; j < n; ++j) {
      if (sides[j].span == 0) continue;
      // One failed side fails the whole Jacobian. Nothing is stored with the point then, so a
      // later call probes again.
      for (const int side : {sides[j].up, sides[j].down}) {
        if (side >= 0 && !probe_at(side).ok) {
          last_failure_ = probe_at(side).failure;
          return false;
        }
      }
      // A side of -1 is the point itself, whose residuals are already known.
      const std::vector<double>& plus = sides[j].up < 0 ? centre : probe_at(sides[j].up).residuals;
      const std::vector<double>& minus =
          sides[j].down < 0 ? centre : probe_at(sides[j].down).residuals;
      // Residuals of 0.30 and 0.10 over a span of 0.02 give a derivative of 10.
      for (std::size_t i = 0; i < m; ++i)
        jacobian[i * n + j] = (plus[i] - minus[i]) / sides[j].span;
    }
    const std::vector<double> x_here(here.begin(), here.end());
    // Floats widened to double round back to the same key, so this finds the existing entry, which
    // the probes did not displace, and keeps it at the front for the copy below.
    point(x_here.data()).jacobian = std::move(jacobian);
  }
  const std::vector<double>& jacobian = cache_.front().jacobian;
  std::copy(jacobian.begin(), jacobian.end(), jacobian_out);
  return true;
}

}  // namespace swctt
