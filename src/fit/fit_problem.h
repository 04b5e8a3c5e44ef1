#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fit/forward_model.h"
#include "fit/free_parameters.h"
#include "fit/misfit.h"

namespace swctt {

/// The residuals of a fit as a function of the free values, and their
/// derivatives by central differences, each from forward runs of the model.
/// The model sees the values rounded to reals, so results are kept for the
/// last few rounded values asked for and not run again (the solver comes
/// back to a point to take its Jacobian, or after a rejected step).
class FitProblem {
 public:
  /// The finite-difference step of a value x: this fraction of max(|x|, 0.01).
  /// The model's output is rounded to reals, so a much smaller step would
  /// mostly difference rounding noise.
  static constexpr double kRelativeStep = 1e-3;

  FitProblem(const ParameterSet& parameters, const Misfit& misfit, ForwardModel& model);

  std::size_t parameter_count() const { return parameters_.size(); }
  std::size_t residual_count() const { return misfit_.size(); }

  /// Writes the residuals at `x` into `residuals`; false when the model run
  /// fails there (the reason is in last_failure()).
  bool residuals(const double* x, double* residuals);

  /// Also writes the Jacobian, row by row (residual i, value j at
  /// i * parameter_count() + j). A difference step that would cross a bound
  /// is taken on the other side only.
  bool jacobian(const double* x, double* residuals, double* jacobian);

  /// Forward runs so far.
  std::int64_t forward_runs() const { return model_.runs(); }

  /// The message of the last failed run.
  const std::string& last_failure() const { return last_failure_; }

  const ParameterSet& parameters() const { return parameters_; }
  const Misfit& misfit() const { return misfit_; }

 private:
  /// What is known at one point.
  struct Point {
    std::vector<float> key;  ///< the values rounded to reals
    bool ok = false;         ///< the model ran there
    std::vector<double> residuals;
    std::vector<double> jacobian;  ///< empty until asked for
  };

  /// Runs the model at the rounded values `key`; false when it fails.
  bool run(const std::vector<float>& key, std::vector<double>& out);
  /// The point at `x`, from the cache or run now; the cache's first entry.
  Point& point(const double* x);

  static constexpr std::size_t kCached = 4;

  const ParameterSet& parameters_;
  const Misfit& misfit_;
  ForwardModel& model_;
  std::string last_failure_;
  std::vector<Point> cache_;  ///< most recent first
};

}  // namespace swctt
