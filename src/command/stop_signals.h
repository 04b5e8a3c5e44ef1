#pragma once

#include <csignal>

#include "state/stop_signal.h"

namespace swctt {

/// While an object lives, SIGINT, SIGTERM and SIGHUP (the terminal closed)
/// ask the command to stop instead of ending the process where it stands
/// (an open, a read or a write waiting on a pipe fails at once with EINTR):
/// the handler only stores the signal's number in flag(), and the run, at
/// its next step boundary, ends as on a failure (the report up to its last
/// complete line, the result files of the finished data sets written), with
/// exit status 128 + the signal. A second signal ends the process at once,
/// as the default action does. A reader of standard output that stops
/// reading (`| head`) does not end the run either: SIGPIPE is ignored, the
/// result files are written, and the failed write is reported when standard
/// output is flushed at the end. The earlier handlers come back when the
/// object goes.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  /// 0 until a signal arrives, then its number: the run's stop signal.
  const StopSignal& flag() const;

  /// Throws the stop (swctt::Error, status 128 + signal) once a signal has
  /// arrived; does nothing before.
  void check() const;

 private:
  struct sigaction old_interrupt_ {};
  struct sigaction old_terminate_ {};
  struct sigaction old_hangup_ {};
  struct sigaction old_pipe_ {};
};

/// Throws the stop, as StopSignals::check() does, when a stop signal arrived
/// while a StopSignals lived: for a failure that the signal caused (an open
/// or a write it interrupted), which is the stop.
void check_stop_received();

}  // namespace swctt
