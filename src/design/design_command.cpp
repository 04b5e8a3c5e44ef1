/*
 * Carries the design command from its arguments to its written files and exit status. The deck and
 * the optional schedule become base values, these become a request, and run_design answers it on
 * the thread pool. Input and option errors surface before the outputs are opened, and the outputs
 * are opened before the long run. Results are written to every file first and committed after
 * that, so the order of the last steps matters.
 */
#include "design/design_command.h"

#include <vector>

#include "command/progress_meter.h"
#include "command/stop_signals.h"
#include "design/design.h"
#include "design/design_files.h"
#include "design/design_html.h"
#include "design/design_text.h"
#include "field/field_test.h"
#include "field/schedule.h"
#include "fit/model/forward_model.h"
#include "input/input_file.h"
#include "output/output_file.h"
#include "output/result_set.h"
#include "parallel/thread_count.h"
#include "parallel/thread_pool.h"

namespace swctt {

namespace {

constexpr int kUndetermined = 3;

}  // namespace

int run_design_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                       const std::optional<std::string>& threads_variable, bool progress_shown) {
  const ParsedCommandLine<DesignOptions> parsed = parse_design_options(args, out, err);
  // No options means that parsing has already settled the call, so its status is passed on as it
  // is.
  if (!parsed.options) return parsed.status;
  const DesignOptions& options = *parsed.options;
  const StopSignals signals;
  ThreadPool pool(run_threads(options.threads, threads_variable));
  if (const std::optional<std::string> note = pool.shortfall_note(); note && !options.quiet) {
    err << "swctt: note: " << *note << '\n';
  }

  const InputText deck = read_input(options.deck, "deck");
  DeckValues base;
  {
    ForwardModel model;
    // The base values are taken from a run of the deck, not from its text alone. The block ends
    // this model's life before the design's own runs begin.
    base = deck_values_of(model.run_text(deck.text, options.deck));
  }
  std::vector<NamedInput> inputs{{"plan deck", options.deck, deck.identity}};
  if (options.schedule) {
    const InputText schedule = read_input(*options.schedule, "schedule");
    // The schedule has to be in the base values before design_request reads them, since it decides
    // there which model the runs use.
    base = with_schedule(base, parse_schedule(schedule.text, *options.schedule));
    inputs.push_back({"schedule", *options.schedule, schedule.identity});
  }
  const DesignRequest request = design_request(base, options);

  // The files are opened (each locked, an earlier file left as it is) before
  // any run, and replace earlier files only when all three are written.
  const std::vector<NamedPath> paths = design_result_paths(options.prefix, options.png);
  // The manifest and the report join the list for the distinctness check only. `paths` must keep
  // just the files that design_file_contents fills.
  std::vector<NamedPath> outputs = paths;
  outputs.push_back({"result-set manifest", options.prefix + kManifestSuffix});
  if (options.html) outputs.push_back({"HTML report", *options.html});
  check_distinct_outputs(inputs, outputs);
  // The report is not part of the result set, so it needs its own write and commit below.
  std::optional<OutputFile> html_file;
  if (options.html) html_file.emplace("HTML report", *options.html);
  ResultSet files(options.prefix + kManifestSuffix);
  for (const NamedPath& p : paths) files.add(p.option, p.path);
  if (files.earlier_set() && !options.quiet) {
    err << "swctt design: note: the result files of an earlier design are not one set ("
        << *files.earlier_set() << "); this design replaces them together\n";
  }

  ProgressMeter meter(err, progress_shown && !options.quiet);
  const DesignOutcome outcome = run_design(request, pool, &meter, &signals.flag());
  // A stop during the run is looked at before anything is printed or written, because the outcome
  // may then be incomplete.
  signals.check();
  if (!options.quiet) print_design(out, outcome);
  for (const std::string& warning : design_warnings(outcome)) {
    err << "swctt design: warning: " << warning << '\n';
  }
  const std::vector<std::string> contents = design_file_contents(outcome, options.png);
  // Contents and files are paired by position, so both lists have to be made with the same
  // options.png.
  for (std::size_t i = 0; i < files.size(); ++i) files[i].write(contents[i]);
  if (html_file) html_file->write(design_html(outcome));
  files.commit();
  if (html_file) html_file->commit();
  if (!options.quiet) {
    out << "wrote " << options.prefix << "-design.json, -design.csv, -design.svg"
        << (options.png ? ", -design.png" : "") << '\n';
    if (options.html) out << "wrote " << *options.html << '\n';
  }
  // The files are committed by now, so a status of 3 still leaves a full set of results to read.
  return determines_sor(outcome) ? 0 : kUndetermined;
}

}  // namespace swctt
