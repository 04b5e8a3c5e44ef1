#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace swctt {

/// True when the arguments ask for the scripted mode: any of them starts
/// with "--".
bool wants_scripted_mode(const std::vector<std::string>& args);

/// The scripted mode: `swctt --deck FILE [--report FILE] [--csv PREFIX]
/// [--json FILE] [--plot FILE.svg] [--threads N] [--quiet]`, `--help`,
/// `--version`. Asks nothing and reads no standard input. Returns the exit
/// status (0; 2 for a usage error, with the message on `err`); run failures
/// throw swctt::Error. `threads_variable` is SWCTT_THREADS, when set; --threads
/// overrides it.
int run_scripted(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 const std::optional<std::string>& threads_variable = std::nullopt);

}  // namespace swctt
