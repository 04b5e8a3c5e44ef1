#include "fuzz/bounded_run.h"

#include <memory>
#include <sstream>

#include "cells/step_count.h"
#include "driver/driver.h"
#include "input/deck_reader.h"
#include "parallel/thread_pool.h"
#include "report/report.h"
#include "report/report_output.h"
#include "state/error.h"
#include "state/observer.h"
#include "state/run_state.h"

namespace swctt::fuzz {

namespace {

// Thrown by the budget watcher to end a run early. Deliberately not a
// std::exception, so that nothing in the program can take it for its own.
struct OverBudget {};

// Keeps the report and checks each piece the report writer hands over:
// whole lines of printable ASCII, each ended by CR LF.
class CheckedReportOutput final : public ReportOutput {
 public:
  void append(std::string_view bytes) override {
    if (fault_.empty()) check(bytes);
    text_.append(bytes);
  }
  void flush() override {}

  const std::string& text() const { return text_; }
  const std::string& fault() const { return fault_; }

 private:
  void check(std::string_view bytes) {
    if (!bytes.ends_with("\r\n")) {
      fault_ = "a piece of the report does not end with CR LF";
      return;
    }
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const auto c = static_cast<unsigned char>(bytes[i]);
      const bool line_end = (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ||
                            (c == '\n' && i > 0 && bytes[i - 1] == '\r');
      if (!line_end && (c < 0x20 || c > 0x7E)) {
        fault_ = "byte " + std::to_string(c) + " in report line at offset " +
                 std::to_string(text_.size() + i);
        return;
      }
    }
  }

  std::string text_;
  std::string fault_;
};

// Steps of a phase as the phase itself will count them; a count the phase
// will refuse costs nothing, since the phase fails before its first step.
std::int64_t steps_of(const RunState& s, float duration) {
  try {
    const std::int64_t n = phase_steps(s, duration, "budget");
    return n > 0 ? n : 0;
  } catch (const Error&) {
    return 0;
  }
}

// Counts the work as the run reaches it and stops the run before a data
// set, a layer or a phase that would go over the budget.
class BudgetWatcher final : public RunObserver {
 public:
  BudgetWatcher(const Budget& budget, BoundedRun& run) : budget_(budget), run_(run) {}

  void on_data_set_start(const RunState&) override {
    if (++run_.data_sets > budget_.data_sets) throw OverBudget{};
  }
  void on_data_set_refused(const RunState&) override { ++run_.refused; }
  void on_layer_read(const RunState& s) override {
    if (++run_.layers > budget_.layers) throw OverBudget{};
    // The step counts of both phases use the deck's values alone.
    steps_ += steps_of(s, s.TFLOW) + steps_of(s, s.TSOAK);
    if (steps_ > budget_.phase_steps) throw OverBudget{};
  }

 private:
  const Budget& budget_;
  BoundedRun& run_;
  std::int64_t steps_ = 0;
};

}  // namespace

BoundedRun run_bounded(std::string_view deck, const Budget& budget, unsigned threads) {
  BoundedRun run;
  auto state = std::make_unique<RunState>();  // zero-filled, as at program start
  std::istringstream in{std::string(deck)};
  DeckReader reader(in, "fuzz.dat");
  CheckedReportOutput output;
  Report report(output);
  BudgetWatcher watcher(budget, run);
  ThreadPool pool(threads);
  RunOptions options;
  options.pool = &pool;
  try {
    run_deck(*state, reader, report, watcher, options);
  } catch (const Error& error) {
    run.outcome = Outcome::kFailed;
    run.message = error.what();
  } catch (const OverBudget&) {
    run.outcome = Outcome::kOverBudget;
  }
  run.report = output.text();
  run.report_fault = output.fault();
  return run;
}

}  // namespace swctt::fuzz
