#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace swctt {

/// The two-sided 95 % quantile of the standard normal distribution: the
/// noise level is known, so the intervals are normal ones.
inline constexpr double kNormal95 = 1.959963984540054;

/// The predicted precision of one fitted value.
struct PredictedValue {
  std::string name;           ///< as --free names it
  double value = 0;           ///< the guess, as the deck holds it
  double standard_error = 0;  ///< of the noise and PARTK together
  double noise_error = 0;     ///< the share of the measurement noise
  double partk_error = 0;     ///< the share of PARTK's uncertainty (0 when it is known)
  double drift_error = 0;     ///< the share of the drift's uncertainty (0 when it is known)
  double low = 0, high = 0;   ///< the 95 % interval, value -+ kNormal95 x standard_error
};

/// The precision a plan gives its fit, to first order.
struct Prediction {
  bool determined = false;
  std::string undetermined;            ///< why the plan determines the values not, if so
  std::vector<PredictedValue> values;  ///< the errors only when determined
  /// Correlations of the values' errors, row by row (values.size() squared).
  std::vector<double> correlation;
  std::size_t measured_values = 0;  ///< the samples' values of A and B

  /// The largest standard error of a free SOR value (SOR, SOR1, ...); NaN
  /// when the values are not determined or none of them is a SOR.
  double sor_error() const;
};

/// The first-order covariance of least-squares estimates, from `jacobian`
/// (m rows of residuals by p columns of values, row by row) of residuals in
/// units of their noise's standard deviation: (J^T J)^-1 for the noise;
/// with PARTK of standard deviation `partk_sd` held at its mean by the fit,
/// G G^T partk_sd^2 on top, G = (J^T J)^-1 J^T j_K and j_K (m values) the
/// derivative of the residuals by PARTK: the shift of the fitted values that
/// a PARTK off by one unit causes; the same for the drift, of standard
/// deviation `drift_sd` (independent of PARTK). `names` and `values` name
/// the columns. Not determined when J^T J is not positive definite.
Prediction predict_precision(const std::vector<std::string>& names,
                             const std::vector<double>& values, const std::vector<double>& jacobian,
                             const std::vector<double>& partk_column, double partk_sd,
                             const std::vector<double>& drift_column = {}, double drift_sd = 0);

/// A prediction of values that the plan does not determine, saying `why`:
/// each value without its errors.
Prediction undetermined_prediction(const std::vector<std::string>& names,
                                   const std::vector<double>& values, const std::string& why);

}  // namespace swctt
