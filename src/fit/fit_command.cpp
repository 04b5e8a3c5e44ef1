/*
 * Carries out a fit, a scan of a grid, or both, from the arguments to the written files, and
 * returns the exit status. The base deck is run first, because the free values and the grid are
 * checked against its layers. Output files are opened before the fit and scan begin and written
 * after their runs. Options, weights, decks, runs and the fit's result gather in one FitOutcome,
 * from which the summary, the files and the charts are made.
 */
#include "fit/fit_command.h"

#include "cli/output_file.h"
#include "fit/fit_charts.h"
#include "fit/fit_options.h"
#include "fit/fit_summary.h"
#include "fit/fit_tables.h"
#include "fit/forward_model.h"
#include "fit/scan.h"
#include "fit/staged_fit.h"
#include "parallel/thread_count.h"
#include "parallel/thread_pool.h"

namespace swctt {

namespace {

// Returned after the summary and files have been written, so a caller that gets this status still
// finds the results of the last iterate.
constexpr int kNoConvergence = 3;

// The files of a fit, opened (and emptied) before any run so that a path
// that cannot be written fails at once.
struct FitFiles {
  explicit FitFiles(const std::string& prefix)
      : json("fit result", prefix + "-fit.json"),
        deck("fitted deck", prefix + "-fitted.dat"),
        csv("fit table", prefix + "-fit.csv"),
        svg("fit chart", prefix + "-fit.svg") {}
  OutputFile json, deck, csv, svg;
};

struct ScanFiles {
  explicit ScanFiles(const std::string& prefix)
      : csv("scan table", prefix + "-scan.csv"), svg("scan chart", prefix + "-scan.svg") {}
  OutputFile csv, svg;
};

void write_fit_files(FitFiles& files, const FitOutcome& outcome,
                     const std::vector<std::string>& remarks) {
  files.json.write_and_close(fit_json(outcome).dump(2) + "\n");
  files.deck.write_and_close(fitted_deck_text(outcome.fitted_deck, remarks));
  files.csv.write_and_close(fit_csv(outcome.data, outcome.fitted_run));
  files.svg.write_and_close(render_svg(fit_charts(outcome)));
}

}  // namespace

int run_fit_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                    const std::optional<std::string>& threads_variable) {
  const ParsedCommandLine<FitOptions> parsed = parse_fit_options(args, out, err);
  if (!parsed.options) return parsed.status;
  FitOutcome outcome;
  outcome.options = *parsed.options;
  const FitOptions& options = outcome.options;
  ThreadPool pool(run_threads(options.threads, threads_variable));

  ForwardModel model;
  // This is already a forward run: the base values are those the model took from the deck's first
  // data set, so a refused deck stops the command here.
  const DeckValues base = read_base_deck(options.deck, model);
  const int layers = static_cast<int>(base.layers.size());
  ParameterSet parameters(options.free, base);
  for (const std::string& bounds : options.bounds) parameters.set_bounds(bounds);
  std::optional<ScanGrid> grid;
  if (options.scan) grid = parse_scan(*options.scan, layers);
  // Without a scan the command fits; with one it fits only if free values were named, and
  // otherwise scans around the start deck.
  const bool fitting = !grid || options.free_given;

  outcome.data = read_measured_file(options.data);
  outcome.weights = parse_weights(options.weights, outcome.data);
  const Misfit misfit(outcome.data, outcome.weights);
  for (const FreeParameter& p : parameters.parameters()) outcome.free.push_back(p.name);

  std::optional<FitFiles> fit_files;
  // Opening empties a file, so a scan without a fit must not construct FitFiles, or it would wipe
  // the results of an earlier fit with the same prefix.
  if (fitting) fit_files.emplace(options.prefix);
  std::optional<ScanFiles> scan_files;
  if (grid) scan_files.emplace(options.prefix);

  const std::vector<double> start = parameters.start();
  // start() moves values into their bounds, so this deck can differ from the base deck before any
  // fitting.
  outcome.start_deck = parameters.apply(start.data());
  // Stands when nothing is fitted; the runs and the scan below then use the start deck.
  outcome.fitted_deck = outcome.start_deck;
  if (fitting) {
    out << "fitting the first data set of '" << options.deck << "' to '" << options.data << "': "
        << outcome.data.count(Tracer::kA) << " values of CA, " << outcome.data.count(Tracer::kB)
        << " of CB\n";
    FitSettings settings;
    settings.max_iterations = options.max_iterations;
    settings.pool = &pool;
    FitReporter reporter;
    reporter.note = [&](const std::string& line) { out << line << '\n'; };
    reporter.iteration = [&](int iteration, double cost, const std::vector<std::string>& names,
                             const std::vector<double>& x) {
      out << progress_line(iteration, cost, names, x) << '\n';
    };
    outcome.fit = fit_in_stages(parameters, misfit, model, settings, reporter);
    outcome.forward_runs = outcome.fit->forward_runs;
    outcome.fitted_deck = parameters.apply(outcome.fit->x.data());
  }
  // run() returns a reference into the model that the next run clears, so this result has to be
  // stored before the second call.
  outcome.start_run = model.run(outcome.start_deck);
  outcome.fitted_run = model.run(outcome.fitted_deck);

  if (fitting) {
    print_fit_summary(out, outcome);
    write_fit_files(*fit_files, outcome, parameters.layer_remarks());
    out << "wrote " << options.prefix << "-fit.json, -fitted.dat, -fit.csv, -fit.svg\n";
  }
  if (grid) {
    const std::vector<ScanPoint> points =
        run_scan(*grid, outcome.fitted_deck, base, misfit, pool);
    print_scan_summary(out, *grid, points);
    scan_files->csv.write_and_close(scan_csv(*grid, points));
    scan_files->svg.write_and_close(render_svg(scan_charts(*grid, points, outcome.data)));
    out << "wrote " << options.prefix << "-scan.csv, -scan.svg\n";
  }
  if (outcome.fit && !outcome.fit->converged) {
    err << "swctt fit: the fit did not converge: " << outcome.fit->termination << '\n';
    return kNoConvergence;
  }
  return 0;
}

}  // namespace swctt
