#include "cli/scripted.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>

#include "cli/beta_text.h"
#include "cli/csv_tables.h"
#include "cli/output_file.h"
#include "cli/response_chart.h"
#include "cli/results_json.h"
#include "cli/scripted_options.h"
#include "cli/svg_chart.h"
#include "driver/driver.h"
#include "input/deck_file.h"
#include "input/deck_reader.h"
#include "parallel/thread_count.h"
#include "parallel/thread_pool.h"
#include "report/report.h"
#include "report/report_file.h"
#include "results/run_results.h"
#include "state/error.h"
#include "state/run_state.h"

namespace swctt {

namespace {

/// The results files a run was asked for, opened before the run.
struct Outputs {
  std::optional<OutputFile> response_csv, layers_csv, json, plot;
};

std::vector<NamedPath> named_outputs(const ScriptedOptions& o) {
  std::vector<NamedPath> paths{{"report file", o.report}};
  if (o.csv_prefix) {
    paths.push_back({"CSV file", *o.csv_prefix + "-response.csv"});
    paths.push_back({"CSV file", *o.csv_prefix + "-layers.csv"});
  }
  if (o.json) paths.push_back({"JSON file", *o.json});
  if (o.plot) paths.push_back({"SVG file", *o.plot});
  return paths;
}

void open_outputs(const ScriptedOptions& o, Outputs& files) {
  if (o.csv_prefix) {
    files.response_csv.emplace("CSV file", *o.csv_prefix + "-response.csv");
    files.layers_csv.emplace("CSV file", *o.csv_prefix + "-layers.csv");
  }
  if (o.json) files.json.emplace("JSON file", *o.json);
  if (o.plot) files.plot.emplace("SVG file", *o.plot);
}

// The data sets the run finished: complete or refused. A data set that a
// failure cut short is left out.
std::vector<DataSetResult> finished(const std::vector<DataSetResult>& all) {
  std::vector<DataSetResult> done;
  std::copy_if(all.begin(), all.end(), std::back_inserter(done),
               [](const DataSetResult& d) { return d.complete || d.refused; });
  return done;
}

void write_outputs(const ScriptedOptions& o, const std::vector<DataSetResult>& data_sets,
                   Outputs& files) {
  if (files.response_csv) {
    std::ostringstream text;
    write_response_csv(text, data_sets);
    files.response_csv->write_and_close(text.str());
  }
  if (files.layers_csv) {
    std::ostringstream text;
    write_layers_csv(text, data_sets);
    files.layers_csv->write_and_close(text.str());
  }
  if (files.json) files.json->write_and_close(results_json(o.deck, data_sets).dump(2) + "\n");
  if (files.plot) {
    std::vector<Chart> charts;
    for (const DataSetResult& d : data_sets) charts.push_back(response_chart(d, o.deck));
    files.plot->write_and_close(render_svg(charts));
  }
}

void print_summary(const std::vector<DataSetResult>& data_sets, std::ostream& out) {
  for (const DataSetResult& d : data_sets) {
    out << "data set " << d.number << ": " << beta_text(d) << '\n';
  }
  out.flush();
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
  ThreadPool pool(run_threads(o.threads, threads_variable));

  // No one is at a console to notice a silent stop: a deck that cannot be
  // opened is an error here.
  int status = 0;
  const std::unique_ptr<DeckFile> deck_file = DeckFile::open(o.deck, status);
  if (!deck_file) {
    throw Error("deck '" + o.deck + "' cannot be opened: " + std::strerror(status));
  }
  check_distinct_outputs(deck_file->identity(), o.deck, named_outputs(o));
  ReportFile report_file(o.report, deck_file->identity());
  Outputs files;
  open_outputs(o, files);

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
  ResultsCollector collector(o.csv_prefix || o.json || o.plot);
  RunOptions run_options;
  run_options.pool = &pool;
  run_options.keep_steps = collector.keeps_steps();
  try {
    run_deck(s, deck, report, collector, run_options);
  } catch (const Error&) {
    // The results files and the summary keep the data sets finished before
    // the failure, as the report keeps its lines.
    const std::vector<DataSetResult> done = finished(collector.data_sets());
    write_outputs(o, done, files);
    if (!o.quiet) print_summary(done, out);
    throw;
  }
  report_file.close();
  const std::vector<DataSetResult> done = finished(collector.data_sets());
  write_outputs(o, done, files);
  if (!o.quiet) print_summary(done, out);
  return 0;
}

}  // namespace swctt
