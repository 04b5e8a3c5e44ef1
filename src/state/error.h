#pragma once

#include <stdexcept>
#include <string>

namespace swctt {

/// The one failure type of the program. It carries the message for standard
/// error (without the program-name prefix, which main adds) and the exit
/// status that main returns. Nothing below main ends the process.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message, int status = 1)
      : std::runtime_error(message), status_(status) {}

  /// Exit status for main to return.
  int status() const noexcept { return status_; }

 private:
  int status_;
};

}  // namespace swctt
