#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace swctt::fuzz {

/// Work limits for one deck run in-process. A deck may ask for any number of
/// data sets and layers and for phases of up to 2^31 steps; a run that would
/// go beyond these limits is stopped before the work starts (inside this
/// runner only: the program itself has no such limits).
struct Budget {
  int data_sets = 4;                ///< data sets started, refused ones included
  int layers = 8;                   ///< layers started, over all data sets
  std::int64_t phase_steps = 5000;  ///< injection plus soak steps, over all layers
};

/// How a run ended.
enum class Outcome {
  kComplete,    ///< the last data set's MORE was below 1: the report is complete
  kFailed,      ///< a swctt::Error ended the run; `message` is its text
  kOverBudget,  ///< the deck asked for more work than the budget allows
};

/// What a bounded run left.
struct BoundedRun {
  Outcome outcome = Outcome::kComplete;
  std::string message;       ///< the failure's message (kFailed only)
  std::string report;        ///< the report written up to the end of the run
  int data_sets = 0;         ///< data sets started
  int refused = 0;           ///< data sets refused by the storage check (R30)
  int layers = 0;            ///< layers started
  std::string report_fault;  ///< empty, or what is wrong with the report's lines
};

/// Runs the bytes `deck` as an input deck through the whole program, with
/// the report in memory, and checks that every report line is printable
/// text ended by CR LF. The layers are simulated on `threads` threads (the
/// fuzz target uses one). Exceptions other than swctt::Error pass through.
BoundedRun run_bounded(std::string_view deck, const Budget& budget = {}, unsigned threads = 1);

}  // namespace swctt::fuzz
