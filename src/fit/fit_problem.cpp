/*
 * Turns free values into residuals and derivatives for a solver while sparing forward runs.
 * residuals() and jacobian() share a short cache keyed by the values rounded to floats. point()
 * moves the entry asked for to the front, and jacobian() relies on finding it there after calling
 * residuals(). A failed run is reported as false with a message and is cached like a good one.
 */
#include "fit/fit_problem.h"

#include <algorithm>
#include <cmath>

#include "state/error.h"

namespace swctt {

FitProblem::FitProblem(const ParameterSet& parameters, const Misfit& misfit, ForwardModel& model)
    : parameters_(parameters), misfit_(misfit), model_(model) {}

// An Error from applying the values or from the model, such as free flows that leave nothing for
// the last layer, becomes a failed point instead of ending the fit.
bool FitProblem::run(const std::vector<float>& key, std::vector<double>& out) {
  out.resize(misfit_.size());
  const std::vector<double> x(key.begin(), key.end());
  try {
    misfit_.residuals(model_.run(parameters_.apply(x.data())), out.data());
  } catch (const Error& error) {
    last_failure_ = error.what();
    return false;
  }
  if (std::all_of(out.begin(), out.end(), [](double r) { return std::isfinite(r); })) return true;
  last_failure_ = "the model's response is not finite";
  return false;
}

FitProblem::Point& FitProblem::point(const double* x) {
  std::vector<float> key(parameters_.size());
  for (std::size_t j = 0; j < key.size(); ++j) key[j] = static_cast<float>(x[j]);
  auto found = std::find_if(cache_.begin(), cache_.end(), [&](const Point& p) { return p.key == key; });
  if (found == cache_.end()) {
    if (cache_.size() == kCached) cache_.pop_back();
    Point fresh;
    fresh.ok = run(key, fresh.residuals);
    fresh.key = std::move(key);
    cache_.insert(cache_.begin(), std::move(fresh));
  } else {
    std::rotate(cache_.begin(), found, found + 1);
  }
  return cache_.front();
}

bool FitProblem::residuals(const double* x, double* residuals) {
  const Point& p = point(x);
  if (p.ok) std::copy(p.residuals.begin(), p.residuals.end(), residuals);
  return p.ok;
}

bool FitProblem::jacobian(const double* x, double* residuals_out, double* jacobian_out) {
  if (!residuals(x, residuals_out)) return false;
  const std::size_t m = misfit_.size();
  const std::size_t n = parameters_.size();
  // Copies: the runs below may push entries out of the cache.
  const std::vector<float> here = cache_.front().key;
  const std::vector<double> centre = cache_.front().residuals;
  if (cache_.front().jacobian.empty()) {
    std::vector<double> jacobian(m * n, 0);
    std::vector<double> plus;
    std::vector<double> minus;
    for (std::size_t j = 0; j < n; ++j) {
      const FreeParameter& parameter = parameters_.parameters()[j];
      const double value = here[j];
      // The floor keeps the step from vanishing at zero: a value of 0.3 gets a step of 0.0003, a
      // value of 0 gets 0.00001.
      const double h = kRelativeStep * std::max(std::abs(value), 0.01);
      std::vector<float> up = here;
      std::vector<float> down = here;
      if (value + h <= parameter.upper) up[j] = static_cast<float>(value + h);
      if (value - h >= parameter.lower) down[j] = static_cast<float>(value - h);
      // The divisor is the distance between the rounded values the model sees, which can differ
      // from 2h and is about h beside a bound.
      const double span = static_cast<double>(up[j]) - static_cast<double>(down[j]);
      // Neither side could move, so the column keeps its zeros.
      if (span == 0) continue;
      // A side that stayed at the centre takes the known residuals, which saves a run.
      const bool up_ok = up == here ? (plus = centre, true) : run(up, plus);
      const bool down_ok = down == here ? (minus = centre, true) : run(down, minus);
      if (!up_ok || !down_ok) return false;
      for (std::size_t i = 0; i < m; ++i) jacobian[i * n + j] = (plus[i] - minus[i]) / span;
    }
    const std::vector<double> x_here(here.begin(), here.end());
    // Floats survive the trip through double unchanged, so point() finds the same key and leaves
    // its entry in front for the copy below.
    point(x_here.data()).jacobian = std::move(jacobian);
  }
  const std::vector<double>& jacobian = cache_.front().jacobian;
  std::copy(jacobian.begin(), jacobian.end(), jacobian_out);
  return true;
}

}  // namespace swctt
