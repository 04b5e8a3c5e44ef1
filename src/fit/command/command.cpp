#include "fit/command/command.h"

#include <sstream>

#include "command/progress_meter.h"
#include "command/stop_signals.h"
#include "fit/command/options.h"
#include "fit/data/time_axis.h"
#include "fit/job/fit_job.h"
#include "fit/model/forward_model.h"
#include "fit/outputs/charts.h"
#include "fit/outputs/field_report.h"
#include "fit/outputs/summary.h"
#include "fit/outputs/tables.h"
#include "fit/outputs/uncertainty_files.h"
#include "fit/outputs/uncertainty_report.h"
#include "input/input_file.h"
#include "output/json_text.h"
#include "output/result_file_set.h"
#include "parallel/thread_count.h"
#include "parallel/thread_pool.h"
#include "state/error.h"

namespace swctt {

namespace {

constexpr int kNoConvergence = 3;

std::vector<NamedPath> paths_of(const std::string& prefix, const std::vector<ResultFile>& files) {
  std::vector<NamedPath> paths;
  for (const ResultFile& file : files) paths.push_back({file.what, prefix + file.suffix});
  return paths;
}

// The files of a fit, its uncertainty and its scan, each set opened before
// any run and written when its work is done.
struct FitFiles {
  std::optional<ResultFileSet> fit, uncertainty, scan;
  std::vector<ResultFile> uncertainty_files;
};

void open_files(FitFiles& files, const FitJobPlan& plan, const FitOptions& options,
                const InputText& deck, const InputText& data) {
  const bool fitting = options.spec.fitting;
  // No output may be an input, whatever its name.
  std::vector<NamedPath> outputs;
  if (fitting) outputs = paths_of(options.prefix, fit_result_files());
  if (plan.grid) {
    const std::vector<NamedPath> scan = paths_of(options.prefix, scan_result_files());
    outputs.insert(outputs.end(), scan.begin(), scan.end());
  }
  files.uncertainty_files = uncertainty_files(plan.uncertainty);
  const std::vector<NamedPath> uncertainty = paths_of(options.prefix, files.uncertainty_files);
  outputs.insert(outputs.end(), uncertainty.begin(), uncertainty.end());
  check_distinct_outputs(
      {{"base deck", options.deck, deck.identity}, {"measured data", options.data, data.identity}},
      outputs);
  if (fitting) files.fit.emplace(paths_of(options.prefix, fit_result_files()));
  if (plan.grid) files.scan.emplace(paths_of(options.prefix, scan_result_files()));
  if (plan.uncertainty.any()) files.uncertainty.emplace(uncertainty);
}

}  // namespace

int run_fit_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                    const std::optional<std::string>& threads_variable, bool err_is_terminal) {
  const ParsedCommandLine<FitOptions> parsed = parse_fit_options(args, out, err);
  if (!parsed.options) return parsed.status;
  const FitOptions& options = *parsed.options;
  const StopSignals signals;
  ThreadPool pool(run_threads(options.threads, threads_variable));

  const InputText deck = read_input(options.deck, "deck");
  const InputText data = read_input(options.data, "measured data");
  MeasuredData measured;
  {
    std::istringstream text(data.text);
    measured = read_measured_data(text, options.data, options.spec.columns);
  }
  // Times need a production rate, and a deck without one does not run.
  if (!measured.placed) {
    check_production_rate(measured, first_data_set_inputs(deck.text, options.deck).QPTOT);
  }
  DeckValues base;
  {
    ForwardModel model;
    base = deck_values_of(model.run_text(deck.text, options.deck));
  }

  FitFiles files;
  ProgressMeter meter(err, err_is_terminal && !options.quiet);
  FitHooks hooks;
  hooks.pool = &pool;
  hooks.stop = &signals.flag();
  hooks.progress = &meter;
  hooks.reporter.note = [&](const std::string& line) {
    signals.check();
    out << line << '\n';
  };
  hooks.reporter.iteration = [&](int iteration, double cost, const std::vector<std::string>& names,
                                 const std::vector<double>& x) {
    out << progress_line(iteration, cost, names, x) << '\n';
    // Until the forward runs stop at a step boundary, a signal ends the
    // fit between its iterations.
    signals.check();
  };
  const std::size_t starts = static_cast<std::size_t>(options.spec.starts);
  std::vector<std::string> free;
  hooks.start_done = [&](std::size_t i, const StartFit& start) {
    out << start_line(i, starts, free, start) << '\n' << std::flush;
  };
  std::vector<std::string> remarks;
  hooks.ready = [&](const FitJobPlan& plan) {
    open_files(files, plan, options, deck, data);
    free = plan.outcome.free;
    remarks = plan.parameters.layer_remarks();
    if (options.spec.fitting) print_fit_start(out, plan.outcome, plan.parameters);
  };
  hooks.fitted = [&](const FitOutcome& outcome) { print_fit_summary(out, outcome); };
  hooks.assessed = [&](const FitJobResult& job) {
    FitOutcome outcome = job.outcome;
    outcome.prefix = options.prefix;
    if (outcome.uncertainty) print_uncertainty(out, *outcome.uncertainty);
    signals.check();
    files.fit->write({json_text(fit_json(outcome)), fitted_deck_text(outcome.fitted_deck, remarks),
                      fit_csv(outcome), render_svg(fit_charts(outcome))});
    out << "wrote " << written_files(options.prefix, fit_result_files()) << '\n';
    if (outcome.uncertainty && outcome.uncertainty->skipped.empty()) {
      files.uncertainty->write(uncertainty_file_contents(*outcome.uncertainty));
      out << "wrote " << written_files(options.prefix, files.uncertainty_files) << '\n';
    }
  };

  const FitJobResult job = run_fit_job(options.spec, base, std::move(measured), hooks);
  if (job.grid) {
    print_scan_summary(out, *job.grid, job.scan);
    signals.check();
    files.scan->write({scan_csv(*job.grid, job.scan),
                       render_svg(scan_charts(*job.grid, job.scan, job.outcome.data))});
    out << "wrote " << written_files(options.prefix, scan_result_files()) << '\n';
  }
  if (job.failure) {
    err << "swctt fit: " << *job.failure << '\n';
    return kNoConvergence;
  }
  return 0;
}

}  // namespace swctt
