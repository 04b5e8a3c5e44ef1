#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace swctt {

/// `swctt fit --deck BASE --data MEASURED.csv [options]`: fits the first data
/// set of the base deck to a measured response. `args` are the arguments
/// after "fit". Returns the exit status (0; 2 usage error; 3 no convergence);
/// failures throw swctt::Error. `threads_variable` is SWCTT_THREADS, when set;
/// --threads overrides it.
/// `err_is_terminal`: standard error is a terminal, where long work shows
/// a progress line (unless --quiet).
int run_fit_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                    const std::optional<std::string>& threads_variable = std::nullopt,
                    bool err_is_terminal = false);

}  // namespace swctt
