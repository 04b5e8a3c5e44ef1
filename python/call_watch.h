#pragma once

#include <pybind11/pybind11.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>

#include "state/progress.h"
#include "state/stop_signal.h"

namespace swctt::python {

/// The progress of a watched call as its watcher reads it: the phase and
/// its count as the work left them, from any thread.
class PolledProgress final : public Progress {
 public:
  struct Reading {
    std::string label, unit;  ///< an empty label before the first phase
    std::size_t done = 0, total = 0;
    double elapsed = 0;  ///< seconds since the phase started
  };

  void start(const std::string& label, std::size_t total, const std::string& unit) override;
  void advance() override;
  void set(std::size_t done) override;
  void finish() override {}

  Reading reading() const;

 private:
  mutable std::mutex mutex_;
  Reading now_;
  std::chrono::steady_clock::time_point started_;
};

/// What a watched call's work reads: the stop signal it checks and the
/// progress it counts on.
struct CallHooks {
  const StopSignal* stop = nullptr;
  PolledProgress* progress = nullptr;
};

/// Runs `work`, which must not touch Python objects, with the interpreter
/// lock released, while a watcher holds it for a moment every 50 ms: on the
/// main thread it runs Python's signal handlers (PyErr_CheckSignals), and
/// one that raises (Ctrl-C's KeyboardInterrupt) sets the stop signal, waits
/// for the work to end at its next step boundary and raises that exception
/// in place of the work's result; it also calls `progress` (a callable, or
/// None) with a swctt.Progress whenever the count has moved, and an
/// exception from it stops the work the same way. Otherwise the work's own
/// exception, if any, leaves as it came.
void watched_call(const pybind11::handle& progress,
                  const std::function<void(const CallHooks&)>& work);

}  // namespace swctt::python
