#include "design/design_command.h"

#include "command/progress_meter.h"
#include "command/stop_signals.h"
#include "design/design.h"
#include "design/design_files.h"
#include "design/design_text.h"
#include "fit/model/forward_model.h"
#include "input/input_file.h"
#include "output/json_text.h"
#include "output/result_file_set.h"
#include "parallel/thread_count.h"
#include "parallel/thread_pool.h"

namespace swctt {

namespace {

constexpr int kUndetermined = 3;

}  // namespace

int run_design_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                       const std::optional<std::string>& threads_variable, bool progress_shown) {
  const ParsedCommandLine<DesignOptions> parsed = parse_design_options(args, out, err);
  if (!parsed.options) return parsed.status;
  const DesignOptions& options = *parsed.options;
  const StopSignals signals;
  ThreadPool pool(run_threads(options.threads, threads_variable));

  const InputText deck = read_input(options.deck, "deck");
  DeckValues base;
  {
    ForwardModel model;
    base = deck_values_of(model.run_text(deck.text, options.deck));
  }
  const DesignRequest request = design_request(base, options);

  // The files are opened (each locked, an earlier file left as it is) before
  // any run, and replace earlier files only when all three are written.
  const std::vector<NamedPath> paths{{"design result", options.prefix + "-design.json"},
                                     {"design table", options.prefix + "-design.csv"},
                                     {"design chart", options.prefix + "-design.svg"}};
  check_distinct_outputs({{"plan deck", options.deck, deck.identity}}, paths);
  ResultFileSet files(paths);

  ProgressMeter meter(err, progress_shown && !options.quiet);
  const DesignOutcome outcome = run_design(request, pool, &meter, &signals.flag());
  signals.check();
  if (!options.quiet) print_design(out, outcome);
  for (const std::string& warning : design_warnings(outcome)) {
    err << "swctt design: warning: " << warning << '\n';
  }
  files.write(
      {json_text(design_json(outcome)), design_csv(outcome), render_svg(design_charts(outcome))});
  if (!options.quiet) {
    out << "wrote " << options.prefix << "-design.json, -design.csv, -design.svg\n";
  }
  return determines_sor(outcome) ? 0 : kUndetermined;
}

}  // namespace swctt
