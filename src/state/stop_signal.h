#pragma once

#include <atomic>

namespace swctt {

/// Asks a run to stop: 0 lets it go on; a signal number (set from a signal
/// handler, which may only store to a lock-free atomic) stops it at the next
/// step boundary.
using StopSignal = std::atomic<int>;
static_assert(StopSignal::is_always_lock_free);

/// Throws swctt::Error, naming the signal and with the exit status 128 +
/// signal, when `stop` is set; does nothing when it is null or 0.
void check_stop(const StopSignal* stop);

}  // namespace swctt
