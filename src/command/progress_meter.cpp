/*
 * Keeps one terminal line up to date from counts that may come from several threads. When the
 * meter is shown, the public calls take the mutex before they touch the counters or the line; show
 * does not lock and relies on its caller for that. A width_ of zero means nothing is on screen, so
 * the destructor's finish has no effect after an earlier one.
 */
#include "command/progress_meter.h"

#include <algorithm>

#include "output/number_text.h"

namespace swctt {

namespace {

constexpr std::chrono::milliseconds kInterval{100};

std::string seconds_text(double seconds) { return significant_text(seconds, 2) + " s"; }

}  // namespace

ProgressMeter::~ProgressMeter() { finish(); }

void ProgressMeter::start(const std::string& label, std::size_t total, const std::string& unit) {
  if (!shown_) return;
  const std::lock_guard<std::mutex> lock(mutex_);
  label_ = label;
  unit_ = unit;
  total_ = total;
  done_ = 0;
  started_ = Clock::now();
  show(true);
}

void ProgressMeter::advance() {
  if (!shown_) return;
  const std::lock_guard<std::mutex> lock(mutex_);
  ++done_;
  show(false);
}

void ProgressMeter::set(std::size_t done) {
  if (!shown_) return;
  const std::lock_guard<std::mutex> lock(mutex_);
  done_ = done;
  show(false);
}

void ProgressMeter::finish() {
  if (!shown_) return;
  const std::lock_guard<std::mutex> lock(mutex_);
  if (width_ == 0) return;
  err_ << '\r' << std::string(width_, ' ') << '\r' << std::flush;
  width_ = 0;
}

void ProgressMeter::show(bool force) {
  const Clock::time_point now = Clock::now();
  // The full count is drawn however soon it comes, so the line does not stop short of its total.
  if (!force && now - last_ < kInterval && done_ < total_) return;
  last_ = now;
  const double elapsed = std::chrono::duration<double>(now - started_).count();
  std::string line = label_ + ": " + std::to_string(done_) + " / " + std::to_string(total_) + " " +
                     unit_ + ", " + seconds_text(elapsed) + " elapsed";
  if (done_ > 0 && done_ < total_) {
    // Assumes the average pace so far: 25 of 100 after 3 s gives 3 * 75 / 25 = 9 s. The condition
    // above keeps a zero count out of the division.
    const double left = elapsed * static_cast<double>(total_ - done_) / static_cast<double>(done_);
    line += ", about " + seconds_text(left) + " to go";
  }
  const std::size_t width = line.size();
  // Spaces cover the tail of a longer earlier line: 47 characters after 50 get 3.
  if (width < width_) line.append(width_ - width, ' ');
  width_ = std::max(width_, width);
  err_ << '\r' << line << std::flush;
}

}  // namespace swctt
