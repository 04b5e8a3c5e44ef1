#pragma once

#include <pybind11/pybind11.h>

#include <functional>

#include "command/progress_meter.h"
#include "state/stop_signal.h"

namespace swctt::python {

/// What a watched call's work reads: the stop signal it checks and the
/// meter it counts on.
struct CallHooks {
  const StopSignal* stop = nullptr;
  ProgressMeter* progress = nullptr;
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
