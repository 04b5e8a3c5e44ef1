#pragma once

#include <optional>
#include <string>
#include <vector>

namespace swctt {

/// A result at one level of a refinement: the deck's step (XLMIX or DT)
/// times 2^power.
struct RefinedValue {
  int power = 0;
  double value = 0;
};

/// What the levels of one refinement say about a result: the observed order
/// of convergence and the Richardson extrapolation to a step of zero.
struct RefinementEstimate {
  std::vector<int> powers;             ///< the levels used, finest first
  std::optional<double> order;         ///< observed from three levels; none otherwise
  double order_used = 1;               ///< the observed order, or 1 assumed
  std::string assumed;                 ///< why the order was assumed; empty when observed
  std::optional<double> extrapolated;  ///< the value at a step of zero
  std::optional<double> error;         ///< the deck's value (power 0) minus the extrapolated
};

/// Observed orders outside this range are not used: first order is assumed.
inline constexpr double kLeastOrder = 0.5, kLargestOrder = 4;

/// Estimates from the finest three of `levels` (or two), which must include
/// the deck's own (power 0). Three levels a factor 2 apart give the order p
/// = log2((y4h - y2h) / (y2h - yh)); the extrapolation is yh + (yh - y2h) /
/// (r^p - 1) from the finest two, r their step ratio.
RefinementEstimate estimate_refinement(std::vector<RefinedValue> levels);

}  // namespace swctt
