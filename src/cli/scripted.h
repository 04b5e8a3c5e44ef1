#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace swctt {

/// True when the arguments ask for the scripted mode: any of them starts
/// with "--".
bool wants_scripted_mode(const std::vector<std::string>& args);

/// The scripted mode: `swctt --deck FILE [--report FILE] [--csv PREFIX]
/// [--json FILE] [--plot FILE.svg] [--quiet]`, `--help`, `--version`. Asks
/// nothing and reads no standard input. Returns the exit status (0; 2 for a
/// usage error, with the message on `err`); run failures throw swctt::Error.
int run_scripted(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace swctt
