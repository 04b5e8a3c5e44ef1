/*
 * Runs one fit from its argument list to an exit status. The inputs are read and the samples
 * placed on produced volumes, the base deck is run once for its values, and the fit job then
 * reports back through hooks that print results and write files. Those hooks hold references to
 * locals of this function, so the job has to finish before it returns. Result files are opened
 * once the job's plan is ready and committed only at the end, so an exception on the way leaves
 * them uncommitted.
 */
#include "fit/command/command.h"

#include <utility>

#include "command/progress_meter.h"
#include "command/stop_signals.h"
#include "field/field_test.h"
#include "field/schedule.h"
#include "fit/command/options.h"
#include "fit/data/rate_log.h"
#include "fit/data/schedule_volumes.h"
#include "fit/data/time_axis.h"
#include "fit/job/fit_files.h"
#include "fit/job/fit_job.h"
#include "fit/model/forward_model.h"
#include "fit/outputs/field_report.h"
#include "fit/outputs/html_report.h"
#include "fit/outputs/summary.h"
#include "fit/outputs/uncertainty_report.h"
#include "input/input_file.h"
#include "parallel/thread_count.h"
#include "parallel/thread_pool.h"
#include "state/error.h"
#include "state/shown_text.h"

namespace swctt {

namespace {

constexpr int kNoConvergence = 3;

}  // namespace

int run_fit_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                    const std::optional<std::string>& threads_variable, bool err_is_terminal) {
  const ParsedCommandLine<FitOptions> parsed = parse_fit_options(args, out, err);
  // Without options the command line has already settled the run, and its status is passed on
  // unchanged.
  if (!parsed.options) return parsed.status;
  const FitOptions& options = *parsed.options;
  // Declared before the pool and the hooks, so it is destroyed after them: the hooks carry the
  // address of its flag through the whole job.
  const StopSignals signals;
  ThreadPool pool(run_threads(options.threads, threads_variable));
  if (const std::optional<std::string> note = pool.shortfall_note(); note && !options.quiet) {
    err << "swctt: note: " << *note << '\n';
  }

  DataReadOptions reading = options.spec.reading;
  const InputText deck = read_input(options.deck, "deck");
  const InputText data = read_input(options.data, "measured data");
  std::optional<InputText> rates;
  // A rate log places samples taken against time, and so do a schedule's
  // production periods, with which the field model runs the values.
  MeasuredData measured;
  if (options.rates) {
    rates = read_input(*options.rates, "rate log");
    const RateLog log = read_rate_log(rates->text, *options.rates, reading);
    // The log's start replaces whatever start the reading held, so the samples' times and the
    // log's volumes count from the same moment.
    reading.production_start_days = log.start;
    measured = read_measured_text(data.text, options.data, reading);
    place_on_volumes(measured, produced_volumes(log));
  } else {
    measured = read_measured_text(data.text, options.data, reading);
  }
  std::optional<InputText> schedule_text;
  std::optional<Schedule> schedule;
  if (options.schedule) {
    schedule_text = read_input(*options.schedule, "schedule");
    schedule = parse_schedule(schedule_text->text, *options.schedule);
    // The command line lets --schedule and --rates exclude each other, so at most one of them
    // places the samples.
    place_on_volumes(measured, schedule_volumes(*schedule));
  }
  // Times need a production rate, and a deck without one does not run.
  if (!measured.placed) {
    check_production_rate(measured, first_data_set_inputs(deck.text, options.deck).QPTOT);
  }
  DeckValues base;
  {
    // The model lives only in this block: a single run of the deck supplies the base values, and
    // the model is gone before the fit starts.
    ForwardModel model;
    base = deck_values_of(model.run_text(deck.text, options.deck));
  }
  FitSpec spec = options.spec;
  if (schedule) {
    base = with_schedule(base, *schedule);
    spec.schedule_name = *options.schedule;
    if (!options.quiet) {
      out << schedule_note(*options.schedule) << '\n';
    }
  }
  std::vector<NamedInput> inputs{{"base deck", options.deck, deck.identity},
                                 {"measured data", options.data, data.identity}};
  if (rates) inputs.push_back({"rate log", *options.rates, rates->identity});
  if (schedule_text) inputs.push_back({"schedule", *options.schedule, schedule_text->identity});
  std::optional<OutputFile> html_file;
  // With a scan alone there is no fit to report, and --html is passed over. Otherwise the path is
  // compared with the inputs before it is opened.
  if (options.html && options.spec.fitting) {
    check_distinct_outputs(inputs, {{"HTML report", *options.html}});
    html_file.emplace("HTML report", *options.html);
  }

  FitFiles files(options.prefix, options.png);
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
  // Empty until the ready hook fills it from the plan, so that hook has to run before the first
  // start is reported.
  std::vector<std::string> free;
  hooks.start_done = [&](std::size_t i, const StartFit& start) {
    out << start_line(i, static_cast<std::size_t>(options.spec.starts), free, start) << '\n'
        << std::flush;
  };
  hooks.ready = [&](const FitJobPlan& plan) {
    files.open(plan, inputs);
    if (files.earlier_set() && !options.quiet) {
      err << "swctt fit: note: the result files of an earlier fit are not one set ("
          << *files.earlier_set() << "); this fit replaces them together\n";
    }
    free = plan.outcome.free;
    if (options.spec.fitting) print_fit_start(out, plan.outcome, plan.parameters);
  };
  // The result's first line carries the whole uncertainty of SOR: it is
  // printed once the uncertainty is known.
  hooks.assessed = [&](const FitJobResult& job) {
    meter.finish();
    print_fit_summary(out, job.outcome);
    if (job.outcome.uncertainty) print_uncertainty(out, *job.outcome.uncertainty);
    signals.check();
    files.write_fit(job);
  };

  // The measured data are moved into the job and must not be read after this call.
  const FitJobResult job = run_fit_job(spec, base, std::move(measured), hooks);
  if (job.grid) {
    print_scan_summary(out, *job.grid, job.scan);
    signals.check();
    files.write_scan(job);
  }
  // Rendered and written before either commit, so an exception here leaves the fit's own files
  // uncommitted too.
  if (html_file) html_file->write(fit_html(job.outcome));
  files.commit();
  if (html_file) html_file->commit();
  for (const std::string& line : files.written()) out << "wrote " << line << '\n';
  if (html_file) out << "wrote " << *options.html << '\n';
  // A job that reports a failure still has its files committed and listed; the message and the
  // status set it apart.
  if (job.failure) {
    err << "swctt fit: " << *job.failure << '\n';
    return kNoConvergence;
  }
  return 0;
}

}  // namespace swctt
