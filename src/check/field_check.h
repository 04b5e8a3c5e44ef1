#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "check/check_outcome.h"
#include "field/field_model.h"
#include "field/schedule.h"

namespace swctt {

/// A data set run by the field model beside the deck model's run.
struct FieldCheck {
  int data_set = 0;  ///< from 1
  FieldResult result;
  std::optional<float> deck_beta;  ///< the deck model's calculated BETA, when it gave one
  double recovered_C = 0;          ///< the share of the injected cover tracer produced
  double recovered_ester = 0;      ///< the share of the injected ester produced, as A or B
  std::vector<std::string> warnings;
};

/// A production that brings back less than this share of a tracer is warned of:
/// the continued BETA then rests on a long extrapolated tail.
inline constexpr double kFieldRecoveryWarned = 0.9;

/// Runs every data set of `decks` through `schedule`, beside the deck
/// model's results in `outcome` (data sets in the same order).
std::vector<FieldCheck> check_field(const std::vector<DeckValues>& decks, const Schedule& schedule,
                                    const CheckOutcome& outcome);

/// The field model's lines of the check.
void write_field_check_text(std::ostream& out, const std::vector<FieldCheck>& checks,
                            const std::string& schedule_name);

/// The same as JSON.
nlohmann::ordered_json field_check_json(const std::vector<FieldCheck>& checks,
                                        const std::string& schedule);

}  // namespace swctt
