#include "fit/command/command.h"

#include <algorithm>
#include <sstream>
#include <utility>

#include "command/progress_meter.h"
#include "command/stop_signals.h"
#include "field/field_test.h"
#include "field/schedule.h"
#include "fit/command/options.h"
#include "fit/data/rate_log.h"
#include "fit/data/time_axis.h"
#include "fit/model/forward_model.h"
#include "fit/outputs/charts.h"
#include "fit/outputs/field_report.h"
#include "fit/outputs/summary.h"
#include "fit/outputs/tables.h"
#include "fit/outputs/uncertainty_files.h"
#include "fit/outputs/uncertainty_report.h"
#include "fit/solving/prepared_fit.h"
#include "fit/solving/scan.h"
#include "fit/solving/staged_fit.h"
#include "fit/uncertainty/uncertainty.h"
#include "input/input_file.h"
#include "output/json_text.h"
#include "output/output_file.h"
#include "output/result_set.h"
#include "parallel/thread_count.h"
#include "parallel/thread_pool.h"
#include "state/error.h"
#include "state/shown_text.h"

namespace swctt {

namespace {

constexpr int kNoConvergence = 3;

std::vector<NamedPath> paths_of(const std::string& prefix, const std::vector<ResultFile>& files) {
  std::vector<NamedPath> paths;
  for (const ResultFile& file : files) paths.push_back({file.what, prefix + file.suffix});
  return paths;
}

// The files of a fit, its uncertainty and a scan, opened (each locked, an
// earlier file left as it is) before any run, so that a path that cannot be
// written fails at once. They are one result set: they replace the earlier
// files together, once every one of them is written.
class Files {
 public:
  explicit Files(const std::string& prefix) : set_(prefix + kManifestSuffix) {}

  /// Opens `paths`; their contents follow in write(), in this order.
  void open(const std::vector<NamedPath>& paths) {
    groups_.push_back({set_.size(), paths.size()});
    for (const NamedPath& p : paths) set_.add(p.option, p.path);
  }

  /// The contents of the files of group `group` (in the order opened).
  void write(std::size_t group, const std::vector<std::string>& contents) {
    for (std::size_t i = 0; i < contents.size(); ++i)
      set_[groups_[group].first + i].write(contents[i]);
    written_.push_back(group);
  }

  /// Puts every file written in its place; the files of a group not
  /// written keep their earlier contents.
  void commit() {
    for (std::size_t g = groups_.size(); g-- > 0;) {
      if (std::find(written_.begin(), written_.end(), g) != written_.end()) continue;
      set_.drop(groups_[g].first, groups_[g].second);
    }
    set_.commit();
  }

  const std::optional<std::string>& earlier_set() const { return set_.earlier_set(); }

 private:
  ResultSet set_;
  std::vector<std::pair<std::size_t, std::size_t>> groups_;  ///< first file, count
  std::vector<std::size_t> written_;
};

MeasuredData read_measured(const std::string& text, const std::string& name,
                           const DataReadOptions& reading) {
  std::istringstream in(text);
  return read_measured_data(in, name, reading);
}

}  // namespace

int run_fit_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                    const std::optional<std::string>& threads_variable, bool err_is_terminal) {
  const ParsedCommandLine<FitOptions> parsed = parse_fit_options(args, out, err);
  if (!parsed.options) return parsed.status;
  const StopSignals signals;
  FitOutcome outcome;
  outcome.options = *parsed.options;
  const FitOptions& options = outcome.options;
  ThreadPool pool(run_threads(options.threads, threads_variable));
  // With --png every chart has its picture beside it.
  auto listed = [&](const std::vector<ResultFile>& files) {
    return options.png ? with_png_files(files) : files;
  };
  auto contents_of = [&](const std::vector<ResultFile>& files,
                         const std::vector<std::string>& contents) {
    return options.png ? with_png_contents(files, contents) : contents;
  };

  DataReadOptions reading = data_read_options(options.reading, options.columns);
  const InputText deck = read_input(options.deck, "deck");
  const InputText data = read_input(options.data, "measured data");
  std::optional<InputText> rates;
  if (options.rates) {
    rates = read_input(*options.rates, "rate log");
    const RateLog log = read_rate_log(rates->text, *options.rates, reading);
    reading.production_start_days = log.start;
    outcome.data = read_measured(data.text, options.data, reading);
    place_on_volumes(outcome.data, produced_volumes(log));
  } else {
    outcome.data = read_measured(data.text, options.data, reading);
  }
  std::optional<Schedule> schedule;
  if (options.schedule) {
    schedule = read_schedule_file(*options.schedule);
    place_on_volumes(outcome.data, schedule_volumes(*schedule));
  }
  // Times need a production rate, and a deck without one does not run.
  if (!outcome.data.placed) {
    check_production_rate(outcome.data, first_data_set_inputs(deck.text, options.deck).QPTOT);
  }
  ForwardModel model;
  DeckValues base = deck_values_of(model.run_text(deck.text, options.deck));
  if (schedule) {
    base = with_schedule(base, *schedule);
    if (!options.quiet) {
      out << "field model: the schedule " << shown_name(*options.schedule)
          << " gives the test's periods, rates and tracers; " << kUnusedDeckValues << '\n';
    }
  }
  const int layers = static_cast<int>(base.layers.size());
  const PreparedFit prepared = prepare_fit(outcome, base);
  const ParameterSet& parameters = prepared.parameters;
  const Misfit& misfit = prepared.misfit;
  std::optional<ScanGrid> grid;
  if (options.scan) grid = parse_scan(*options.scan, layers);
  const bool fitting = !grid || options.free_given;

  const UncertaintyRequest uncertainty = uncertainty_request(options, base, parameters, fitting);

  // No output may be an input, whatever its name.
  std::vector<NamedPath> outputs;
  if (fitting) outputs = paths_of(options.prefix, listed(fit_result_files()));
  if (grid) {
    const std::vector<NamedPath> scan = paths_of(options.prefix, listed(scan_result_files()));
    outputs.insert(outputs.end(), scan.begin(), scan.end());
  }
  const std::vector<NamedPath> uncertainty_outputs =
      paths_of(options.prefix, listed(uncertainty_files(uncertainty)));
  outputs.insert(outputs.end(), uncertainty_outputs.begin(), uncertainty_outputs.end());
  outputs.push_back({"result-set manifest", options.prefix + kManifestSuffix});
  std::vector<NamedInput> inputs{{"base deck", options.deck, deck.identity},
                                 {"measured data", options.data, data.identity}};
  if (rates) inputs.push_back({"rate log", *options.rates, rates->identity});
  if (options.schedule) {
    inputs.push_back(
        {"schedule", *options.schedule, read_input(*options.schedule, "schedule").identity});
  }
  check_distinct_outputs(inputs, outputs);
  Files files(options.prefix);
  constexpr std::size_t kFitGroup = 0, kScanGroup = 1, kUncertaintyGroup = 2;
  files.open(fitting ? paths_of(options.prefix, listed(fit_result_files()))
                     : std::vector<NamedPath>{});
  files.open(grid ? paths_of(options.prefix, listed(scan_result_files()))
                  : std::vector<NamedPath>{});
  files.open(uncertainty.any() ? uncertainty_outputs : std::vector<NamedPath>{});
  if (files.earlier_set() && !options.quiet) {
    err << "swctt fit: note: the result files of an earlier fit are not one set ("
        << *files.earlier_set() << "); this fit replaces them together\n";
  }
  std::vector<std::string> wrote;

  if (fitting) {
    print_fit_start(out, outcome, parameters);
    FitSettings settings;
    settings.max_iterations = options.max_iterations;
    settings.pool = &pool;
    FitReporter reporter;
    reporter.note = [&](const std::string& line) {
      signals.check();
      out << line << '\n';
    };
    reporter.iteration = [&](int iteration, double cost, const std::vector<std::string>& names,
                             const std::vector<double>& x) {
      out << progress_line(iteration, cost, names, x) << '\n';
      // Until the forward runs stop at a step boundary, a signal ends the
      // fit between its iterations.
      signals.check();
    };
    // One start shows its iterations; several, a line each as they end.
    const std::size_t count = static_cast<std::size_t>(options.starts);
    auto start_done = [&](std::size_t i, const StartFit& start) {
      out << start_line(i, count, outcome.free, start) << '\n' << std::flush;
    };
    run_prepared_fit(outcome, prepared, model, settings, reporter,
                     count > 1 ? StartReporter(start_done) : StartReporter(), &signals.flag());
  } else {
    run_start_and_fit(outcome, parameters, model);
  }
  signals.check();

  if (fitting) {
    print_fit_summary(out, outcome);
    if (uncertainty.any()) {
      ProgressMeter meter(err, err_is_terminal && !options.quiet);
      outcome.uncertainty =
          assess_uncertainty(uncertainty, parameters, misfit, *outcome.fit, options.max_iterations,
                             {&pool, &signals.flag(), &meter});
      meter.finish();
      print_uncertainty(out, *outcome.uncertainty);
    }
    signals.check();
    files.write(kFitGroup,
                contents_of(fit_result_files(),
                            {json_text(fit_json(outcome)),
                             fitted_deck_text(outcome.fitted_deck, parameters.layer_remarks()),
                             fit_csv(outcome), render_svg(fit_charts(outcome))}));
    wrote.push_back(written_files(options.prefix, listed(fit_result_files())));
    if (outcome.uncertainty && outcome.uncertainty->skipped.empty()) {
      files.write(kUncertaintyGroup, contents_of(uncertainty_files(uncertainty),
                                                 uncertainty_file_contents(*outcome.uncertainty)));
      wrote.push_back(written_files(options.prefix, listed(uncertainty_files(uncertainty))));
    }
  }
  if (grid) {
    const std::vector<ScanPoint> points = run_scan(*grid, outcome.fitted_deck, base, misfit, pool,
                                                   &signals.flag(), outcome.fitted_adjustment);
    print_scan_summary(out, *grid, points);
    signals.check();
    files.write(kScanGroup, contents_of(scan_result_files(),
                                        {scan_csv(*grid, points),
                                         render_svg(scan_charts(*grid, points, outcome.data))}));
    wrote.push_back(written_files(options.prefix, listed(scan_result_files())));
  }
  files.commit();
  for (const std::string& line : wrote) out << "wrote " << line << '\n';
  if (outcome.fit && !outcome.fit->undetermined.empty()) {
    err << "swctt fit: the data determine nothing: " << outcome.fit->undetermined << '\n';
    return kNoConvergence;
  }
  if (outcome.fit && !outcome.fit->converged) {
    err << "swctt fit: the fit did not converge: " << outcome.fit->termination << '\n';
    return kNoConvergence;
  }
  return 0;
}

}  // namespace swctt
