// libFuzzer target: arbitrary bytes as an input deck, run through the whole
// program in-process (deck reader, driver, phases, analysis, report writer).
// Every input must end in one of the program's own outcomes: a complete
// report (refused data sets included), or a swctt::Error with a message.
// Anything else -- another exception, a malformed report line, a sanitizer
// report, a hang -- is a fault, and the input is kept by libFuzzer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>

#include "fuzz/bounded_run.h"

namespace {

[[noreturn]] void fault(const char* what, const std::string_view detail) {
  std::fprintf(stderr, "swctt fuzz: %s: %.*s\n", what, static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view deck(reinterpret_cast<const char*>(data), size);
  try {
    const auto run = swctt::fuzz::run_bounded(deck);
    if (!run.report_fault.empty()) fault("malformed report", run.report_fault);
    if (run.outcome == swctt::fuzz::Outcome::kFailed && run.message.empty()) {
      fault("failure without a message", "");
    }
  } catch (const std::exception& error) {
    fault("exception that is not a swctt::Error", error.what());
  }
  return 0;
}
