#pragma once

#include <optional>
#include <string>
#include <vector>

#include "fit/solving/solver.h"

namespace swctt {

/// Above this |correlation| two fitted values move the response so nearly
/// alike that the data hardly tell them apart.
inline constexpr double kHighCorrelation = 0.95;

/// How well the data determine the fitted values, and how well the model
/// does for the number of its values.
struct Identifiability {
  std::vector<std::string> names;  ///< the fitted values, in order
  std::vector<std::vector<double>>
      correlation;  ///< names.size() squared; empty without a covariance
  /// Every pair with |correlation| > kHighCorrelation, and every value whose
  /// interval spans more than half the stretch between its bounds.
  std::vector<std::string> warnings;
  /// Akaike's and Schwarz's criteria of a least-squares fit of n residuals,
  /// RSS their sum of squares, k the free values and the residual variance:
  /// n ln(RSS / n) + 2k and n ln(RSS / n) + k ln n. Lower is better, between
  /// fits to the same data with the same weights. None when RSS is 0.
  std::optional<double> aic, bic;
};

/// The identifiability of `fit`: its correlation matrix from the covariance,
/// the warnings, AIC and BIC.
Identifiability identifiability(const FitResult& fit);

}  // namespace swctt
