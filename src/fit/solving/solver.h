#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fit/model/problem.h"

namespace swctt {

/// How the fit is run.
struct FitSettings {
  int max_iterations = 50;     ///< iterations of the least-squares solver
  double level = 0.95;         ///< confidence level of the intervals
  ThreadPool* pool = nullptr;  ///< runs the difference steps; none: the calling thread
  /// Fit the flow values on the cover tracer alone first (fit_in_stages).
  bool cover_stage = false;
  bool standard_errors = true;  ///< false: the values alone (a refit of a draw or a profile point)
};

/// Called once per solver iteration (0 is the start) with the cost (half the
/// sum of squared residuals) and the current values.
using ProgressFunction =
    std::function<void(int iteration, double cost, const std::vector<double>& x)>;

/// A fitted value with its uncertainty.
struct FittedValue {
  FreeParameter parameter;
  double value = 0;                      ///< as written into the deck (a real)
  std::optional<double> standard_error;  ///< none when the covariance is not available
  double low = 0, high = 0;              ///< the interval value -+ t x standard error
  bool at_bound = false;                 ///< the value sits on one of its bounds
  bool interval_clipped = false;         ///< the interval reached past a bound and ends there
};

/// One stage of a fit in stages (fit_in_stages).
struct FitStage {
  std::string name;  ///< "cover" (the cover tracer alone), "tied" (one value for all layers), "all"
  std::vector<std::string> free;  ///< the values it fitted
  int iterations = 0;
  double cost = 0;  ///< at its end, half the sum of squares of its own residuals
};

/// What a fit found.
struct FitResult {
  std::vector<double> x;  ///< the fitted values, rounded to reals
  std::vector<FittedValue> values;
  bool converged = false;
  std::string termination;  ///< the solver's own account of why it stopped
  int iterations = 0;
  std::int64_t forward_runs = 0;  ///< of the fit, the covariance included
  std::size_t residuals = 0;
  double initial_cost = 0, cost = 0;  ///< half the sum of squared residuals
  double rms = 0;                     ///< root mean square of the residuals
  double t = 0;                       ///< the t quantile of the intervals
  std::string covariance_note;        ///< why there are no standard errors, if there are none
  /// The covariance of the fitted values, scaled by the residual variance:
  /// p x p, row by row; empty when there are no standard errors.
  std::vector<double> covariance;
  /// The stages, in order, when the fit had several.
  std::vector<FitStage> stages;
  std::string undetermined;  ///< why the data determine none of the values, if so
};

/// Refuses, before a fit, values the data cannot determine: RATEK without a
/// measured B (the rate is read from the product it makes; A's decline alone
/// mixes it with the partitioning), and any value on which no residual
/// depends at the start. Throws swctt::Error.
void refuse_undetermined(FitProblem& problem, const std::vector<double>& start);

/// Bounded nonlinear least squares from `start` (Ceres, Levenberg-Marquardt,
/// the problem's numeric derivatives), then the covariance of the fitted
/// values, scaled by the residual variance, for their standard errors.
FitResult run_fit(FitProblem& problem, const std::vector<double>& start,
                  const FitSettings& settings, const ProgressFunction& progress);

}  // namespace swctt
