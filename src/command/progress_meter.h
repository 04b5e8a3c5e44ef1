#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <ostream>
#include <string>

namespace swctt {

/// A progress line for long work, on a terminal's standard error: "Monte
/// Carlo: 340 / 600 draws, 2.1 s elapsed, about 1.6 s to go", rewritten in
/// place (a carriage return before each) at most ten times a second and
/// cleared when the work is done. A meter that is not shown (standard
/// error is not a terminal, or --quiet) writes nothing at all. What it shows
/// depends on the clock; nothing else may.
class ProgressMeter {
 public:
  ProgressMeter(std::ostream& err, bool shown) : err_(shown ? &err : nullptr), tracked_(shown) {}
  /// A meter that writes nothing and keeps its count for reading(): for a
  /// caller that shows the progress in its own way.
  ProgressMeter() : tracked_(true) {}
  ~ProgressMeter();
  ProgressMeter(const ProgressMeter&) = delete;
  ProgressMeter& operator=(const ProgressMeter&) = delete;

  /// Starts a line: `total` items of `unit` under `label`.
  void start(const std::string& label, std::size_t total, const std::string& unit);
  /// One more item done; from any thread.
  void advance();
  /// `done` items done.
  void set(std::size_t done);
  /// Clears the line.
  void finish();

  /// Where the work stands.
  struct Reading {
    std::string label, unit;
    std::size_t done = 0, total = 0;
    double elapsed = 0;  ///< seconds since the start
  };
  /// The count as it stands, from any thread; an empty label before start().
  Reading reading() const;

 private:
  using Clock = std::chrono::steady_clock;
  void show(bool force);

  std::ostream* err_ = nullptr;  ///< none: nothing is shown
  bool tracked_;
  mutable std::mutex mutex_;
  std::string label_, unit_;
  std::size_t total_ = 0, done_ = 0;
  std::size_t width_ = 0;  ///< of the line on screen
  Clock::time_point started_, last_;
};

}  // namespace swctt
