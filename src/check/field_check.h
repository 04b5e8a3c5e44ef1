#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "check/check_outcome.h"
#include "check/schedule_rules.h"
#include "field/field_model.h"
#include "field/schedule.h"

namespace swctt {

/// A data set run by the field model beside the deck model's run.
struct FieldCheck {
  int data_set = 0;  ///< from 1
  FieldResult result;
  std::optional<float> deck_beta;  ///< the deck model's calculated BETA, when it gave one
  Recovered recovered;             ///< the shares of the ester and the cover tracer produced
  /// What holds for the test as the schedule runs it (schedule_findings).
  std::vector<Diagnostic> findings;
  std::size_t warnings() const;
};

/// Runs every data set of `decks` through `schedule`, beside the deck
/// model's results in `outcome` (data sets in the same order).
std::vector<FieldCheck> check_field(const std::vector<DeckValues>& decks, const Schedule& schedule,
                                    const CheckOutcome& outcome);

/// The field model's lines of the check: per data set its BETAs beside the
/// deck model's, the shares brought back and the findings; then the deck's
/// findings that do not apply.
void write_field_check_text(std::ostream& out, const std::vector<FieldCheck>& checks,
                            const std::string& schedule_name);

/// The same as JSON: per data set its BETAs, `recovered_ester`,
/// `recovered_cover_tracer`, `findings` and `warnings` (their messages);
/// `not_applied`, the deck's findings that do not apply, with why.
nlohmann::ordered_json field_check_json(const std::vector<FieldCheck>& checks,
                                        const std::string& schedule);

}  // namespace swctt
