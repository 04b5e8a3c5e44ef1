#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "stats/random_draws.h"

namespace swctt {

/// The distribution of a measured input: normal (MEAN:SD) or uniform
/// (LO..HI). Draws of it feed Monte Carlo runs; its log-density is the
/// input's prior in the posterior.
class InputDistribution {
 public:
  enum class Shape { kNormal, kUniform };

  /// Normal of mean `mean` and standard deviation `sd`; throws swctt::Error
  /// (status 2) unless both are finite and sd > 0.
  static InputDistribution normal(double mean, double sd);
  /// Uniform on [lo, hi]; throws swctt::Error (status 2) unless both are
  /// finite and lo < hi.
  static InputDistribution uniform(double lo, double hi);

  Shape shape() const { return shape_; }
  double mean() const;
  double sd() const;
  /// The support's ends: -inf and inf for a normal.
  double low() const;
  double high() const;

  /// The log of the probability density at x (normalised); -inf outside a
  /// uniform's range.
  double log_density(double x) const;

  /// One value drawn from the distribution (one normal() or uniform() of
  /// `random`).
  double draw(RandomStream& random) const;

  /// As the option writes it: "4:0.3", "3.5..4.5" (shortest round-trip numbers).
  std::string text() const;

 private:
  InputDistribution(Shape shape, double first, double second)
      : shape_(shape), first_(first), second_(second) {}

  Shape shape_;
  double first_;   ///< the mean, or the low end
  double second_;  ///< the standard deviation, or the high end
};

/// Reads the value part of an uncertain input: "MEAN:SD" (normal) or
/// "LO..HI" (uniform). Throws swctt::Error (status 2) naming `item` (the
/// whole NAME=... text) for anything else: a missing part, a text that is
/// not a finite number, an SD that is not positive, an empty range.
InputDistribution parse_distribution(std::string_view value, std::string_view item);

/// One measured input that is not known exactly.
struct UncertainInput {
  std::string name;  ///< upper case, as the deck's values are named
  InputDistribution distribution;
};

/// Reads `--uncertain NAME=MEAN:SD,NAME=LO..HI,...`: items split at commas,
/// blanks ignored, names in upper case. Whether a name is a value of the deck
/// is for the caller to check. Throws swctt::Error (status 2) for an empty
/// list, an item without NAME=, a name given twice or a bad value
/// (parse_distribution).
std::vector<UncertainInput> parse_uncertain_inputs(std::string_view list);

}  // namespace swctt
