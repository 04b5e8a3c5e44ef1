#pragma once

#include <optional>

namespace swctt {

/// The outcome of reading a command line: options to run with, or the exit
/// status when reading it was the whole job (0 after --help or --version,
/// 2 after a usage error, whose cause and the usage went to standard error).
template <class Options>
struct ParsedCommandLine {
  std::optional<Options> options;
  int status = 0;
};

}  // namespace swctt
