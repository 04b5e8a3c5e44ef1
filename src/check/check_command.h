#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace swctt {

/// `swctt check --deck FILE [--json FILE] [--convergence] [--threads N]`:
/// runs the deck and prints what its numbers can be trusted for. `args` are
/// the arguments after "check". Returns the exit status: 0 without warnings,
/// 4 with warnings, 2 for a usage error; a deck that cannot be opened or
/// read, a file that cannot be written and a failed run throw swctt::Error
/// (after the findings of the data sets finished before the failure).
/// `threads_variable` is SWCTT_THREADS, when set; --threads overrides it.
int run_check_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                      const std::optional<std::string>& threads_variable = std::nullopt);

}  // namespace swctt
