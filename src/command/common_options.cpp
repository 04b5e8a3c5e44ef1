/*
 * Declares shared options on a CLI::App, each bound by reference to a caller's variable, which
 * must outlive the parse that fills it. The value checks run during that parse, while
 * prefix_or_default is for afterwards and reads an empty prefix as none given.
 */
#include "command/common_options.h"

#include <charconv>
#include <filesystem>

#include "command/command_line.h"

namespace swctt {

void add_threads_option(CLI::App& app, std::optional<std::string>& threads,
                        const std::string& what) {
  app.add_option(
         "--threads", threads,
         what + " (default: SWCTT_THREADS, else every core); the results do not depend on it")
      ->type_name("N")
      ->check(not_an_option());
}

void add_prefix_option(CLI::App& app, std::string& prefix, const std::string& fallback) {
  app.add_option("--out", prefix,
                 "prefix of the files written (default: " + fallback + " without its extension)")
      ->type_name("PREFIX")
      ->check(not_an_option());
}

std::string prefix_or_default(const std::string& prefix, const std::string& path) {
  if (!prefix.empty()) return prefix;
  // Only the last extension goes and the folder stays: runs/a.b.txt gives runs/a.b.
  return std::filesystem::path(path).replace_extension().string();
}

void add_seed_option(CLI::App& app, std::uint64_t& seed, const std::string& help) {
  app.add_option("--seed", seed, help)
      ->type_name("S")
      // CLI11 would take "-1", and any number too large, for 2^64 - 1, as
      // strtoull does.
      ->check(CLI::Validator(
          [](std::string& value) {
            // from_chars takes no sign or leading space for an unsigned number and reports
            // overflow, and stop must reach the end: 12x stops at the x and is refused, as are -1
            // and 18446744073709551616.
            std::uint64_t parsed = 0;
            const char* end = value.data() + value.size();
            const auto [stop, error] = std::from_chars(value.data(), end, parsed);
            return !value.empty() && error == std::errc() && stop == end
                       ? std::string()
                       : "'" + value + "' is not a whole number from 0 to 18446744073709551615";
          },
          "", "seed"));
}

}  // namespace swctt
