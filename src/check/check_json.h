#pragma once

#include <nlohmann/json.hpp>

#include "check/check_outcome.h"

namespace swctt {

/// The check as one JSON document: the deck, per data set its BETAs, its
/// `findings` and its `convergence` (null when not asked for or without a
/// BETA), the reaction-rate note, the counts and the failure, if any.
nlohmann::ordered_json check_json(const CheckOutcome& outcome);

}  // namespace swctt
