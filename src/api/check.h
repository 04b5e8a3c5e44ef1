#pragma once

#include <string>

#include "check/check_outcome.h"

namespace swctt {

/// `swctt check` without its files, for a library caller: the check job
/// (run_check_job) of the deck text `text`, named `name` in messages.
/// check_json(outcome) is what the command writes with --json.
CheckOutcome check_deck_text(const std::string& text, const std::string& name,
                             const CheckSpec& spec = {}, const CheckHooks& hooks = {});

}  // namespace swctt
