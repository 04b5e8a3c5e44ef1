/*
 * Turns the Jacobian of a planned fit into a covariance of its free values, and from that into
 * errors, intervals and correlations. predict_precision begins with the bare names and guesses
 * that undetermined_prediction builds, and returns them without errors when the normal matrix
 * cannot be factored. The determined flag is set last, after each value has proved to have a
 * finite error, and sor_error looks at the errors only behind that flag.
 */
#include "design/precision.h"

#include <Eigen/Cholesky>
#include <Eigen/Core>

#include <algorithm>
#include <cmath>
#include <limits>

#include "state/error.h"

namespace swctt {

double Prediction::sor_error() const {
  // NaN stands for "none found yet". A comparison with NaN is false, so the loop needs its isnan
  // test to let the first SOR value in.
  double largest = std::numeric_limits<double>::quiet_NaN();
  if (!determined) return largest;
  for (const PredictedValue& v : values) {
    if (!v.name.starts_with("SOR")) continue;
    if (std::isnan(largest) || v.standard_error > largest) largest = v.standard_error;
  }
  return largest;
}

Prediction undetermined_prediction(const std::vector<std::string>& names,
                                   const std::vector<double>& values, const std::string& why) {
  Prediction prediction;
  for (std::size_t j = 0; j < names.size(); ++j) {
    PredictedValue v;
    v.name = names[j];
    // at() throws std::out_of_range when there are fewer values than names.
    v.value = values.at(j);
    v.low = v.high = v.value;
    prediction.values.push_back(v);
  }
  prediction.undetermined = why;
  return prediction;
}

Prediction predict_precision(const std::vector<std::string>& names,
                             const std::vector<double>& values, const std::vector<double>& jacobian,
                             const std::vector<double>& partk_column, double partk_sd,
                             const std::vector<double>& drift_column, double drift_sd) {
  const auto p = static_cast<Eigen::Index>(names.size());
  // The test for p == 0 must come first, since a remainder by zero is undefined. Six Jacobian
  // entries for two names pass and give m = 3 rows; seven are refused.
  if (p == 0 || jacobian.size() % names.size() != 0 || values.size() != names.size()) {
    throw Error("the Jacobian of a design does not match its free values");
  }
  const auto m = static_cast<Eigen::Index>(jacobian.size() / names.size());
  constexpr const char* kDependent =
      "the free values are not independently determined by the samples";
  Prediction prediction = undetermined_prediction(names, values, kDependent);
  prediction.measured_values = static_cast<std::size_t>(m);
  // A view of the caller's numbers, not a copy. It must be row-major, as Eigen's default order
  // would mix up residuals and values.
  const Eigen::Map<const Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>> J(
      jacobian.data(), m, p);
  const Eigen::MatrixXd A = J.transpose() * J;
  const Eigen::LLT<Eigen::MatrixXd> llt(A);
  // The factorization fails when a pivot is not positive. An empty Jacobian also ends here: m is 0
  // and A is all zeros.
  if (llt.info() != Eigen::Success) return prediction;
  const Eigen::MatrixXd noise = llt.solve(Eigen::MatrixXd::Identity(p, p));
  // The shift of the fitted values that an input off by one unit causes.
  const auto shift_of = [&](const std::vector<double>& column, double sd) -> Eigen::VectorXd {
    // A zero, negative or NaN deviation, or a column whose length is not m, contributes no shift.
    // The default empty drift column relies on this.
    if (!(sd > 0) || static_cast<Eigen::Index>(column.size()) != m) return Eigen::VectorXd::Zero(p);
    const Eigen::Map<const Eigen::VectorXd> jk(column.data(), m);
    return llt.solve(J.transpose() * jk);
  };
  const Eigen::VectorXd shift = shift_of(partk_column, partk_sd);
  const Eigen::VectorXd drift_shift = shift_of(drift_column, drift_sd);
  // Independent sources add as variances: a noise error of 0.03 and a PARTK error of 0.04 give
  // 0.05, not 0.07. The outer products also fill the off-diagonal terms, because one wrong input
  // moves all the values together.
  const Eigen::MatrixXd covariance = noise + shift * shift.transpose() * (partk_sd * partk_sd) +
                                     drift_shift * drift_shift.transpose() * (drift_sd * drift_sd);
  for (Eigen::Index j = 0; j < p; ++j) {
    PredictedValue& v = prediction.values[static_cast<std::size_t>(j)];
    v.noise_error = std::sqrt(noise(j, j));
    v.partk_error = std::fabs(shift(j)) * partk_sd;
    v.drift_error = std::fabs(drift_shift(j)) * drift_sd;
    v.standard_error = std::sqrt(covariance(j, j));
    v.low = v.value - kNormal95 * v.standard_error;
    v.high = v.value + kNormal95 * v.standard_error;
    // A fresh prediction is returned, so that errors already filled in for earlier values do not
    // get out.
    if (!std::isfinite(v.standard_error)) return undetermined_prediction(names, values, kDependent);
  }
  for (Eigen::Index i = 0; i < p; ++i) {
    for (Eigen::Index j = 0; j < p; ++j) {
      prediction.correlation.push_back(covariance(i, j) /
                                       std::sqrt(covariance(i, i) * covariance(j, j)));
    }
  }
  prediction.determined = true;
  prediction.undetermined.clear();
  return prediction;
}

}  // namespace swctt
