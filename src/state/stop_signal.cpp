#include "state/stop_signal.h"

#include <csignal>
#include <string>

#include "state/error.h"

namespace swctt {

namespace {

std::string signal_name(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "signal " + std::to_string(signal);
  }
}

}  // namespace

StopSignal& process_stop_signal() {
  // A signal handler can reach nothing but a static; a lock-free atomic is
  // one of the few things it may touch.
  static StopSignal flag{0};
  return flag;
}

void check_stop(const StopSignal* stop) {
  if (stop == nullptr) return;
  const int signal = stop->load(std::memory_order_relaxed);
  if (signal == 0) return;
  throw Error("stopped by " + signal_name(signal), 128 + signal);
}

}  // namespace swctt
