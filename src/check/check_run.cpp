/*
 * Runs a deck with its report discarded and turns the collected data sets into findings, counts
 * and, on request, convergence studies. The run comes first, then the studies on the same pool,
 * then the diagnosis in deck order. An Error from the run does not keep the data sets finished
 * before it from being checked.
 */
#include "check/check_outcome.h"

#include <memory>

#include "check/diagnostics.h"
#include "driver/driver.h"
#include "input/deck_reader.h"
#include "parallel/thread_pool.h"
#include "report/report.h"
#include "report/report_output.h"
#include "state/error.h"
#include "state/run_state.h"

namespace swctt {

CheckOutcome run_check_job(const CheckSpec& spec, std::istream& in, const std::string& name,
                           const CheckHooks& hooks) {
  std::optional<ThreadPool> calling_thread;
  // emplace builds the one-thread pool inside calling_thread, which lives to the end of the
  // function, so the reference outlasts both the run and the studies.
  ThreadPool& pool = hooks.pool != nullptr ? *hooks.pool : calling_thread.emplace(1);
  CheckOutcome outcome;
  outcome.deck = name;
  auto state = std::make_unique<RunState>();
  NullReportOutput discard;
  Report report(discard);
  DeckReader deck(in, name);
  ResultsCollector collector(false);
  RunOptions options;
  options.pool = &pool;
  options.keep_steps = false;
  options.stop = hooks.stop;
  try {
    run_deck(*state, deck, report, collector, options);
    check_stop(hooks.stop);
  } catch (const Error& error) {
    check_stop(hooks.stop);  // a stop is not a finding
    if (!run_ended_without_beta(collector.data_sets())) outcome.failure = error.what();
  }

  std::vector<DataSetResult> done;
  for (const DataSetResult& d : collector.data_sets()) {
    if (finished(d) || d.summed) done.push_back(d);
  }
  // Sized even when no study is asked for, so that studies[i] below is an empty optional and not
  // an index past the end.
  std::vector<std::optional<Convergence>> studies(done.size());
  if (spec.convergence) studies = study_convergence(done, pool);
  check_stop(hooks.stop);
  for (std::size_t i = 0; i < done.size(); ++i) {
    CheckedDataSet& checked = outcome.data_sets.emplace_back();
    checked.result = done[i];
    checked.findings = diagnose(done[i]);
    checked.convergence = studies[i];
    for (const Diagnostic& f : checked.findings) {
      ++(f.severity == Severity::kWarning ? outcome.warnings : outcome.notes);
    }
    if (!outcome.reaction_note) {
      outcome.reaction_note = reaction_note(done[i]);
      if (outcome.reaction_note) ++outcome.notes;
    }
  }
  return outcome;
}

}  // namespace swctt
