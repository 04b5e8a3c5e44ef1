#pragma once

#include <string>
#include <vector>

#include "fit/free_values/deck_values.h"
#include "fit/free_values/free_parameters.h"
#include "state/deck_quantities.h"
#include "stats/input_distribution.h"
#include "stats/random_draws.h"

namespace swctt {

/// A measured value of the deck that the fit takes as given but that is
/// known only to a distribution (`--uncertain NAME=MEAN:SD` or
/// `NAME=LO..HI`): the partition coefficient PARTK above all.
struct UncertainValue {
  std::string
      name;  ///< as named: PARTK, CINJ, H, POR, FFLOW, or a layer's own H2, POR1, FFLOW1; DRIFT
  std::string
      deck_name;  ///< the deck's value it sets: PARTK, CINJ, H, POR or FFLOW; DRIFT the schedule's
  int layer = 0;  ///< the layer from 1; 0: the data set's value, or every layer's
  InputDistribution distribution;
  ValueRange range;       ///< the values it can physically mean; draws stay inside
  double deck_value = 0;  ///< the base deck's value
};

/// The deck values that may be uncertain, for messages: "PARTK, CINJ, H, POR, FFLOW".
extern const char* const kUncertainNames;

/// The uncertain inputs `given` against the base deck `base` and the free values.
/// PARTK and CINJ are the data set's; H, POR and FFLOW a layer's (H2: the
/// second layer's; H: every layer's, when they all have the same value).
/// FFLOW is the share of a layer that is not the last in a deck of several
/// (the last takes the rest; FPROD keeps its proportion, as for a fitted
/// flow fraction). A uniform range must lie in the value's physical range
/// and a normal's mean too: a normal draw outside it is drawn again (the
/// normal is truncated to the range). Throws swctt::Error (status 2) for a
/// name that is not a value of the deck, a value that cannot be uncertain
/// (a count, a time, a free value), a layer the deck does not have, or a
/// distribution outside the range.
std::vector<UncertainValue> resolve_uncertain_values(const std::vector<UncertainInput>& given,
                                                     const DeckValues& base,
                                                     const ParameterSet& free);

/// `deck` with `value` written where `input` goes (rounded to a real); a
/// flow fraction with the last layer balanced against `base`.
void write_uncertain_value(const UncertainValue& input, double value, const DeckValues& base,
                           DeckValues& deck);

/// `base` with each of `inputs` at the value of `values` (one per input).
DeckValues with_uncertain_values(const DeckValues& base, const std::vector<UncertainValue>& inputs,
                                 const std::vector<double>& values);

/// A value of the input's distribution within its physical range (drawn
/// again until it is; a normal's mean lies inside, so few draws are lost).
/// Throws swctt::Error when 1000 draws in a row fall outside.
double draw_uncertain_value(const UncertainValue& input, RandomStream& random);

/// The log of the input's prior density at `value`, truncated to its
/// physical range (-inf outside; the truncation's constant is left out).
double log_prior(const UncertainValue& input, double value);

}  // namespace swctt
