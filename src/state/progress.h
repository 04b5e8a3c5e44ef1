#pragma once

#include <cstddef>
#include <string>

namespace swctt {

/// Where long work says how far it is: a terminal's progress line, a
/// Python callable. What it is told depends on the work alone, never on the
/// number of threads.
class Progress {
 public:
  virtual ~Progress() = default;
  /// Starts a phase: `total` items of `unit` under `label`.
  virtual void start(const std::string& label, std::size_t total, const std::string& unit) = 0;
  /// One more item done; from any thread.
  virtual void advance() = 0;
  /// `done` items of the phase done.
  virtual void set(std::size_t done) = 0;
  /// The phase is over.
  virtual void finish() = 0;
};

}  // namespace swctt
