#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <ostream>
#include <string>

#include "state/progress.h"

namespace swctt {

/// A progress line for long work, on a terminal's standard error: "Monte
/// Carlo: 340 / 600 draws, 2.1 s elapsed, about 1.6 s to go", rewritten in
/// place (a carriage return before each) at most ten times a second and
/// cleared when the work is done. A meter that is not shown (standard
/// error is not a terminal, or --quiet) writes nothing at all. What it shows
/// depends on the clock; nothing else may.
class ProgressMeter : public Progress {
 public:
  ProgressMeter(std::ostream& err, bool shown) : err_(err), shown_(shown) {}
  ~ProgressMeter() override;
  ProgressMeter(const ProgressMeter&) = delete;
  ProgressMeter& operator=(const ProgressMeter&) = delete;

  /// Starts a line: `total` items of `unit` under `label`.
  void start(const std::string& label, std::size_t total, const std::string& unit) override;
  /// One more item done; from any thread.
  void advance() override;
  /// `done` items done.
  void set(std::size_t done) override;
  /// Clears the line.
  void finish() override;

 private:
  using Clock = std::chrono::steady_clock;
  void show(bool force);

  std::ostream& err_;
  bool shown_;
  std::mutex mutex_;
  std::string label_, unit_;
  std::size_t total_ = 0, done_ = 0;
  std::size_t width_ = 0;  ///< of the line on screen
  Clock::time_point started_, last_;
};

}  // namespace swctt
