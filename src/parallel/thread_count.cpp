/*
 * Text from the option or the environment goes through one strict parser, and a bad value throws
 * rather than falling back to the next source.
 */
#include "parallel/thread_count.h"

#include <charconv>
#include <string>
#include <thread>

#include "state/error.h"

namespace swctt {

unsigned all_cores() {
  // The library returns 0 when it cannot tell the number of cores.
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : cores;
}

unsigned parse_thread_count(std::string_view text, std::string_view source) {
  unsigned count = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, count);
  // "8x" parses as 8 but stops before the end, "-1" fails because an unsigned parse takes no sign,
  // and "2000" exceeds the limit.
  if (text.empty() || error != std::errc() || stop != end || count < 1 || count > kMostThreads) {
    throw Error(std::string(source) + ": '" + std::string(text) +
                    "' is not a thread count (a whole number from 1 to " +
                    std::to_string(kMostThreads) + ")",
                2);
  }
  return count;
}

unsigned run_threads(const std::optional<std::string>& option,
                     const std::optional<std::string>& environment) {
  if (option) return parse_thread_count(*option, "--threads");
  if (environment) return parse_thread_count(*environment, kThreadsVariable);
  return all_cores();
}

}  // namespace swctt
