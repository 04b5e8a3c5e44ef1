#include "fit/solving/solver.h"

#include <ceres/ceres.h>
#include <glog/logging.h>
#include <Eigen/SVD>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "state/error.h"
#include "stats/student_t.h"
#include "stats/summary.h"

namespace swctt {

namespace {

class ModelCost final : public ceres::CostFunction {
 public:
  explicit ModelCost(FitProblem& problem) : problem_(problem) {
    set_num_residuals(static_cast<int>(problem.residual_count()));
    mutable_parameter_block_sizes()->push_back(
        static_cast<std::int32_t>(problem.parameter_count()));
  }

  bool Evaluate(double const* const* parameters, double* residuals,
                double** jacobians) const override {
    if (jacobians != nullptr && jacobians[0] != nullptr) {
      return problem_.jacobian(parameters[0], residuals, jacobians[0]);
    }
    return problem_.residuals(parameters[0], residuals);
  }

 private:
  FitProblem& problem_;
};

// Below this smallest singular value of the Jacobian with its columns
// scaled to unit length, some combination of the values moves no residual:
// the finite differences carry rounding noise of about 1e-4 of a column, so
// columns that are really the same still differ by that much.
constexpr double kDependent = 1e-3;

// The smallest singular value of the Jacobian (m x n, row by row) with its
// columns scaled to unit length, and the combination of values it belongs to.
struct Conditioning {
  double smallest = 0;
  std::vector<double> direction;
};

Conditioning conditioning(const std::vector<double>& jacobian, std::size_t m, std::size_t n) {
  Eigen::MatrixXd J(static_cast<Eigen::Index>(m), static_cast<Eigen::Index>(n));
  for (std::size_t i = 0; i < m; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      J(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(j)) = jacobian[i * n + j];
    }
  }
  for (Eigen::Index j = 0; j < J.cols(); ++j) {
    if (J.col(j).norm() > 0) J.col(j).normalize();
  }
  const Eigen::JacobiSVD<Eigen::MatrixXd> svd(J, Eigen::ComputeThinV);
  Conditioning c;
  const Eigen::Index last = svd.singularValues().size() - 1;
  c.smallest = svd.singularValues()(last);
  for (Eigen::Index j = 0; j < J.cols(); ++j) c.direction.push_back(svd.matrixV()(j, last));
  return c;
}

// The model is computed in single precision, so its cost is only known to
// about this fraction of itself; a step that promises less is noise.
constexpr double kCostPrecision = 1e-5;

// Reports each iteration, and ends the fit once the step the solver would
// take next promises less than the cost's precision: without that the
// solver goes on shrinking its trust region over rounding noise.
class Progress final : public ceres::IterationCallback {
 public:
  Progress(const ProgressFunction& progress, const std::vector<double>& x)
      : progress_(progress), x_(x) {}

  ceres::CallbackReturnType operator()(const ceres::IterationSummary& summary) override {
    if (progress_) {
      std::vector<double> rounded;
      for (const double value : x_) rounded.push_back(static_cast<float>(value));
      progress_(summary.iteration, summary.cost, rounded);
    }
    // relative_decrease is the actual over the predicted change of the cost.
    if (!summary.step_is_successful && summary.cost_change != 0 && summary.relative_decrease != 0) {
      const double predicted = summary.cost_change / summary.relative_decrease;
      if (std::abs(predicted) < kCostPrecision * summary.cost) {
        at_noise_ = true;
        return ceres::SOLVER_TERMINATE_SUCCESSFULLY;
      }
    }
    return ceres::SOLVER_CONTINUE;
  }

  /// The fit ended because the next step was below the cost's precision.
  bool at_noise() const { return at_noise_; }

 private:
  const ProgressFunction& progress_;
  const std::vector<double>& x_;
  bool at_noise_ = false;
};

void add_uncertainty(FitProblem& problem, ceres::Problem& ceres_problem, double* x,
                     FitResult& result, const FitSettings& settings) {
  const std::size_t p = result.x.size();
  if (result.residuals <= p) {
    result.covariance_note = "no more residuals than fitted values";
    return;
  }
  // Checked here, on the scaled Jacobian, rather than left to Ceres, which
  // reports a singular matrix through its log.
  std::vector<double> r(result.residuals);
  std::vector<double> jacobian(result.residuals * p);
  if (!problem.jacobian(x, r.data(), jacobian.data()) ||
      conditioning(jacobian, result.residuals, p).smallest < kDependent) {
    result.covariance_note = "the fitted values are not independently determined by the data";
    return;
  }
  ceres::Covariance::Options options;
  options.algorithm_type = ceres::DENSE_SVD;
  options.min_reciprocal_condition_number = 1e-30;
  options.num_threads = 1;
  ceres::Covariance covariance(options);
  const std::vector<std::pair<const double*, const double*>> blocks{{x, x}};
  std::vector<double> c(p * p);
  if (!covariance.Compute(blocks, &ceres_problem) ||
      !covariance.GetCovarianceBlock(x, x, c.data())) {
    result.covariance_note = "the fitted values are not independently determined by the data";
    return;
  }
  const double dof = static_cast<double>(result.residuals - p);
  const double variance = 2 * result.cost / dof;
  result.t = student_t_quantile(settings.level, dof);
  result.covariance.resize(p * p);
  for (std::size_t k = 0; k < p * p; ++k) result.covariance[k] = c[k] * variance;
  for (std::size_t j = 0; j < p; ++j) {
    FittedValue& v = result.values[j];
    const double se = std::sqrt(c[j * p + j] * variance);
    v.standard_error = se;
    v.low = v.value - result.t * se;
    v.high = v.value + result.t * se;
  }
}

}  // namespace

void refuse_undetermined(FitProblem& problem, const std::vector<double>& start) {
  const std::vector<FreeParameter>& parameters = problem.parameters().parameters();
  for (const FreeParameter& p : parameters) {
    if (p.kind == ParameterKind::kRatek && !problem.misfit().uses(Tracer::kB)) {
      throw Error("'" + p.name +
                  "' cannot be fitted without measured values of B: the reaction rate is read "
                  "from the product it makes");
    }
  }
  const std::size_t m = problem.residual_count();
  const std::size_t n = problem.parameter_count();
  if (m == 0) throw Error("the measured data hold no value to fit");
  std::vector<double> r(m);
  std::vector<double> jacobian(m * n);
  if (!problem.jacobian(start.data(), r.data(), jacobian.data())) {
    throw Error("the model cannot be run at the start of the fit: " + problem.last_failure());
  }
  for (std::size_t j = 0; j < n; ++j) {
    bool seen = false;
    for (std::size_t i = 0; i < m && !seen; ++i) seen = jacobian[i * n + j] != 0;
    if (!seen) {
      throw Error("'" + parameters[j].name +
                  "' cannot be fitted: no measured value depends on it at the start");
    }
  }
  if (n < 2) return;
  const Conditioning c = conditioning(jacobian, m, n);
  if (c.smallest >= kDependent) return;
  // Name the two values that weigh most in the combination that moves nothing.
  std::vector<std::size_t> order(n);
  for (std::size_t j = 0; j < n; ++j) order[j] = j;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return std::abs(c.direction[a]) > std::abs(c.direction[b]);
  });
  throw Error("the measured data cannot tell '" + parameters[order[0]].name + "' and '" +
              parameters[order[1]].name +
              "' apart at the start: fit one of them, or a shared value");
}

// The solver logs through glog: to standard error, with a warning that
// logging was not set up, whatever its options say (an evaluation that fails
// is an error line). The fit reports every failure itself, so nothing of the
// solver's own log may reach the user.
namespace {
void silence_solver_log() {
  static std::once_flag once;
  std::call_once(once, [] { FLAGS_minloglevel = google::GLOG_FATAL; });
}
}  // namespace

FitResult run_fit(FitProblem& problem, const std::vector<double>& start,
                  const FitSettings& settings, const ProgressFunction& progress) {
  const std::int64_t runs_before = problem.forward_runs();
  std::vector<double> x = start;
  ceres::Problem ceres_problem;
  ceres_problem.AddResidualBlock(new ModelCost(problem), nullptr, x.data());
  const std::vector<FreeParameter>& parameters = problem.parameters().parameters();
  for (std::size_t j = 0; j < parameters.size(); ++j) {
    const int index = static_cast<int>(j);
    if (std::isfinite(parameters[j].lower)) {
      ceres_problem.SetParameterLowerBound(x.data(), index, parameters[j].lower);
    }
    if (std::isfinite(parameters[j].upper)) {
      ceres_problem.SetParameterUpperBound(x.data(), index, parameters[j].upper);
    }
  }

  silence_solver_log();
  Progress callback(progress, x);
  ceres::Solver::Options options;
  options.linear_solver_type = ceres::DENSE_QR;
  options.max_num_iterations = settings.max_iterations;
  options.num_threads = 1;
  options.logging_type = ceres::SILENT;
  options.minimizer_progress_to_stdout = false;
  options.update_state_every_iteration = true;
  options.callbacks.push_back(&callback);
  // The model is computed in single precision: ask for no more than it holds.
  options.function_tolerance = 1e-6;
  options.parameter_tolerance = 1e-5;
  options.gradient_tolerance = 1e-10;
  ceres::Solver::Summary summary;
  ceres::Solve(options, &ceres_problem, &summary);

  FitResult result;
  for (double& value : x) value = static_cast<float>(value);
  result.x = x;
  result.converged = summary.termination_type == ceres::CONVERGENCE ||
                     (summary.termination_type == ceres::USER_SUCCESS && callback.at_noise());
  result.termination = callback.at_noise()
                           ? "the next step would lower the cost by less than the model's "
                             "precision (a 1e-5 part of the cost)"
                           : summary.message;
  result.iterations = static_cast<int>(summary.iterations.size()) - 1;  // 0 is the start
  result.residuals = problem.residual_count();
  result.initial_cost = summary.initial_cost;
  std::vector<double> r(result.residuals);
  if (!problem.residuals(x.data(), r.data())) {
    throw Error("the model cannot be run at the fitted values: " + problem.last_failure());
  }
  const double sum = sum_of_squares(r);
  result.cost = sum / 2;
  result.rms = root_mean_square(sum, r.size());
  for (std::size_t j = 0; j < parameters.size(); ++j) {
    FittedValue v;
    v.parameter = parameters[j];
    v.value = x[j];
    v.low = v.high = x[j];
    v.at_bound = x[j] <= parameters[j].lower || x[j] >= parameters[j].upper;
    result.values.push_back(v);
  }
  if (settings.standard_errors) add_uncertainty(problem, ceres_problem, x.data(), result, settings);
  result.forward_runs = problem.forward_runs() - runs_before;
  return result;
}

}  // namespace swctt
