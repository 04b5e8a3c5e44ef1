#include "cli/scripted.h"

#include <algorithm>
#include <memory>

#include "check/diagnostics.h"
#include "cli/field_run.h"
#include "cli/results_stream.h"
#include "cli/scripted_options.h"
#include "command/stop_signals.h"
#include "driver/driver.h"
#include "input/deck_file.h"
#include "input/deck_reader.h"
#include "input/input_file.h"
#include "output/output_file.h"
#include "parallel/thread_count.h"
#include "parallel/thread_pool.h"
#include "report/report.h"
#include "report/report_file.h"
#include "results/run_results.h"
#include "state/error.h"
#include "state/run_state.h"

namespace swctt {

namespace {

std::vector<NamedPath> named_outputs(const ScriptedOptions& o) {
  std::vector<NamedPath> paths{{"report file", o.report}};
  if (o.csv_prefix) {
    paths.push_back({"CSV file", *o.csv_prefix + "-response.csv"});
    paths.push_back({"CSV file", *o.csv_prefix + "-layers.csv"});
  }
  if (o.json) paths.push_back({"JSON file", *o.json});
  if (o.plot) paths.push_back({"SVG file", *o.plot});
  if (const std::optional<std::string> manifest = result_set_manifest(o)) {
    paths.push_back({"result-set manifest", *manifest});
  }
  return paths;
}

// The check's warnings of a data set, a line each.
void print_warnings(const DataSetResult& d, std::ostream& err) {
  for (const Diagnostic& w : warnings(d)) err << "swctt: warning: " << warning_line(w) << '\n';
  err.flush();
}

}  // namespace

bool wants_scripted_mode(const std::vector<std::string>& args) {
  return std::any_of(args.begin(), args.end(),
                     [](const std::string& a) { return a.starts_with("--"); });
}

int run_scripted(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 const std::optional<std::string>& threads_variable) {
  const ParsedCommandLine<ScriptedOptions> command_line = parse_scripted_options(args, out, err);
  if (!command_line.options) return command_line.status;
  const ScriptedOptions& o = *command_line.options;
  if (o.schedule) return run_field_scripted(o, out, err);
  ThreadPool pool(run_threads(o.threads, threads_variable));
  const StopSignals signals;

  // No one is at a console to notice a silent stop: a deck that cannot be
  // opened is an error here.
  const std::unique_ptr<DeckFile> deck_file = open_input(o.deck, "deck");
  check_distinct_outputs({{"input deck", o.deck, deck_file->identity()}}, named_outputs(o));
  // The result files first: a failure to open any file, the report
  // included, then leaves every file as it was.
  ResultsStream results(o, out);
  ReportFile report_file(o.report, deck_file->identity());
  if (results.earlier_set() && !o.quiet) {
    err << "swctt: note: the result files of an earlier run are not one set ("
        << *results.earlier_set() << "); this run replaces them together\n";
  }

  auto state = std::make_unique<RunState>();
  RunState& s = *state;
  // FNAME holds the deck's name as the console's reply would: 20 characters,
  // blank-filled.
  s.FNAME.fill(' ');
  std::copy_n(o.deck.begin(), std::min(o.deck.size(), s.FNAME.size()), s.FNAME.begin());

  Report report(report_file);
  DeckReader deck(deck_file->stream(), o.deck);
  // The summary alone needs no step tables: without result files the run
  // keeps a few numbers per data set.
  ResultsCollector collector(results.wants_steps());
  // A data set ending with a response without B, the deck's last: a
  // conservative tracer's, which ends the report where the console program
  // stops, and the run.
  bool ended_without_b = false;
  collector.stream_to([&](const DataSetResult& d) {
    if (!o.quiet) print_warnings(d, err);
    results.add(d);
    ended_without_b = response_without_b(d) && d.inputs.MORE < 1;
  });
  RunOptions run_options;
  run_options.pool = &pool;
  run_options.keep_steps = collector.keeps_steps();
  run_options.stop = &signals.flag();
  try {
    try {
      run_deck(s, deck, report, collector, run_options);
    } catch (const Error&) {
      if (!ended_without_b) throw;
    }
    // A signal after the last step boundary stops the run all the same.
    signals.check();
    report_file.close();
  } catch (...) {
    // The result files and the summary keep the data sets finished before
    // the failure, as the report keeps its lines; any failure, not only the
    // program's own.
    results.finish_after_failure(err);
    throw;
  }
  results.finish();
  return 0;
}

}  // namespace swctt
