#pragma once

#include <atomic>

namespace swctt {

/// Asks a run to stop: 0 lets it go on; a signal number (set from a signal
/// handler, which may only store to a lock-free atomic) stops it at the next
/// step boundary.
using StopSignal = std::atomic<int>;
static_assert(StopSignal::is_always_lock_free);

/// The flag that the stop-signal handlers set: signals belong to the
/// process, so there is one. A write that a signal cut short reads it to
/// tell a stop from a slow reader.
StopSignal& process_stop_signal();

/// Throws swctt::Error, naming the signal and with the exit status 128 +
/// signal, when `stop` is set; does nothing when it is null or 0.
void check_stop(const StopSignal* stop);

}  // namespace swctt
