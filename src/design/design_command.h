#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace swctt {

/// `swctt design --deck PLAN [options]`: the predicted precision of a
/// planned test, checked by simulated tests, or the best design of a grid.
/// `args` are the arguments after "design". Returns the exit status (0; 2
/// usage error; 3 when the design does not determine SOR); failures throw
/// swctt::Error. `threads_variable` is SWCTT_THREADS, when set (--threads
/// overrides it); `progress_shown`: standard error is a terminal, where a
/// progress line shows (unless --quiet).
int run_design_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                       const std::optional<std::string>& threads_variable = std::nullopt,
                       bool progress_shown = false);

}  // namespace swctt
