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

void check_stop(const StopSignal* stop) {
  if (stop == nullptr) return;
  const int signal = stop->load(std::memory_order_relaxed);
  if (signal == 0) return;
  throw Error("stopped by " + signal_name(signal), 128 + signal);
}

}  // namespace swctt
