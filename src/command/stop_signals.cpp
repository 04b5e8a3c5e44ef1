#include "command/stop_signals.h"

namespace swctt {

namespace {

extern "C" void record_stop_signal(int signal) {
  process_stop_signal().store(signal, std::memory_order_relaxed);
}

void install(int signal, struct sigaction& old) {
  sigaction(signal, nullptr, &old);
  // A signal the caller ignores (a job started in the background) stays ignored.
  if (old.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = record_stop_signal;
  sigemptyset(&action.sa_mask);
  // Not restarted: an open, a read or a write that waits on a pipe ends
  // with EINTR, and the run with it (only these handlers interrupt). The
  // handler serves one signal, so a second one ends the process.
  action.sa_flags = SA_RESETHAND;
  sigaction(signal, &action, &old);
}

}  // namespace

StopSignals::StopSignals() {
  process_stop_signal().store(0);
  install(SIGINT, old_interrupt_);
  install(SIGTERM, old_terminate_);
  install(SIGHUP, old_hangup_);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &old_pipe_);
}

StopSignals::~StopSignals() {
  sigaction(SIGINT, &old_interrupt_, nullptr);
  sigaction(SIGTERM, &old_terminate_, nullptr);
  sigaction(SIGHUP, &old_hangup_, nullptr);
  sigaction(SIGPIPE, &old_pipe_, nullptr);
}

const StopSignal& StopSignals::flag() const { return process_stop_signal(); }

void StopSignals::check() const { check_stop(&process_stop_signal()); }

void check_stop_received() { check_stop(&process_stop_signal()); }

}  // namespace swctt
