#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fit/free_values/free_parameters.h"
#include "fit/model/forward_model.h"
#include "fit/model/misfit.h"

namespace swctt {

class ThreadPool;

/// The residuals of a fit as a function of the free values, and their
/// derivatives by central differences, each from forward runs of the model.
/// The model sees the values rounded to reals, so results are kept for the
/// last few rounded values asked for and not run again (the solver comes
/// back to a point to take its Jacobian, or after a rejected step). The runs
/// of one Jacobian are independent and go to the pool, each on a model of its
/// own; the result does not depend on the number of threads.
class FitProblem {
 public:
  /// The finite-difference step of a value x: this fraction of max(|x|, 0.01).
  /// The model's output is rounded to reals, so a much smaller step would
  /// mostly difference rounding noise.
  static constexpr double kRelativeStep = 1e-3;

  /// `model` runs single points on the calling thread; `pool`, when given,
  /// runs the difference steps of a Jacobian.
  FitProblem(const ParameterSet& parameters, const Misfit& misfit, ForwardModel& model,
             ThreadPool* pool = nullptr);
  ~FitProblem();

  std::size_t parameter_count() const { return parameters_.size(); }
  std::size_t residual_count() const { return misfit_.size(); }

  /// Writes the residuals at `x` into `residuals`; false when the model run
  /// fails there (the reason is in last_failure()).
  bool residuals(const double* x, double* residuals);

  /// Also writes the Jacobian, row by row (residual i, value j at
  /// i * parameter_count() + j). A difference step that would cross a bound
  /// is taken on the other side only.
  bool jacobian(const double* x, double* residuals, double* jacobian);

  /// Forward runs of this problem so far (a point with the cover tracer
  /// runs two decks, but for the field model's, which gives both).
  std::int64_t forward_runs() const { return runs_; }

  /// The message of the last failed run.
  const std::string& last_failure() const { return last_failure_; }

  const ParameterSet& parameters() const { return parameters_; }
  const Misfit& misfit() const { return misfit_; }

 private:
  /// What is known at one point.
  struct Point {
    std::vector<float> key;     ///< the values rounded to reals
    bool ok = false;            ///< the model ran there
    std::vector<double> model;  ///< the run's curves at the residuals (Misfit::model_values)
    std::vector<double> residuals;
    std::vector<double> jacobian;  ///< empty until asked for
  };

  /// Runs `model` at the rounded values `key` into `model_values` and
  /// `out`; false when it fails, with the reason in `failure`.
  bool run(ForwardModel& model, const std::vector<float>& key, std::vector<double>& model_values,
           std::vector<double>& out, std::string& failure) const;
  /// As above on the problem's own model, counted.
  bool run(const std::vector<float>& key, std::vector<double>& model_values,
           std::vector<double>& out);
  /// The residuals at `key` from model values already known; false when
  /// they are not finite.
  bool residuals_from(const std::vector<float>& key, const std::vector<double>& model_values,
                      std::vector<double>& out, std::string& failure) const;
  /// Residuals at each of `keys`, on the pool; false for a key whose run
  /// failed, with the reason.
  struct Probe {
    std::vector<float> key;
    bool ok = false;
    std::vector<double> residuals;
    std::string failure;
  };
  void run_all(std::vector<Probe>& probes);
  /// The point at `x`, from the cache or run now; the cache's first entry.
  Point& point(const double* x);

  static constexpr std::size_t kCached = 4;

  const ParameterSet& parameters_;
  const Misfit& misfit_;
  ForwardModel& model_;
  ThreadPool* pool_;
  std::vector<std::unique_ptr<ForwardModel>> probe_models_;  ///< one per probe of a Jacobian
  std::int64_t runs_ = 0;
  std::int64_t runs_per_point_ = 1;  ///< decks run at a point: the deck, its cover deck, or both
  std::string last_failure_;
  std::vector<Point> cache_;  ///< most recent first
};

}  // namespace swctt
