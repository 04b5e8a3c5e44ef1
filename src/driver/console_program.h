#pragma once

#include <istream>
#include <optional>
#include <ostream>
#include <string>

namespace swctt {

/// Name of the report file, in the current directory.
inline constexpr const char* kReportFileName = "DUNMOL.OUT";

/// The console program: the start-up dialogue, the deck and the report file
/// DUNMOL.OUT, every data set of the deck, and the stop message. Returns 0
/// after the stop message (also when the deck cannot be opened); a failure
/// throws swctt::Error after every report line written so far has reached
/// the file. The layers are simulated on `threads` threads (1: all on the
/// calling thread); the report is the same for any number.
int run_console_program(const std::optional<std::string>& first_argument, std::istream& in,
                        std::ostream& out, bool terminal, unsigned threads);

}  // namespace swctt
