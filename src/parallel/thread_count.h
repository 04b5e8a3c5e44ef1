#pragma once

#include <optional>
#include <string_view>

namespace swctt {

/// Most threads a run may be given.
inline constexpr unsigned kMostThreads = 1024;

/// Every core of the machine (at least 1).
unsigned all_cores();

/// The thread count in `text`, as given to `source` (the option or the
/// environment variable, for the message): a decimal count from 1 to
/// kMostThreads. Anything else throws swctt::Error with exit status 2.
unsigned parse_thread_count(std::string_view text, std::string_view source);

/// The threads of a run: --threads when given, else SWCTT_THREADS when set,
/// else every core. `environment` is the value of SWCTT_THREADS.
unsigned run_threads(const std::optional<std::string>& option,
                     const std::optional<std::string>& environment);

/// Name of the environment variable that sets the thread count.
inline constexpr const char* kThreadsVariable = "SWCTT_THREADS";

}  // namespace swctt
