/*
 * Declares the options of the fit command and turns an argument list into a checked set of fit
 * options. CLI11 stores paths and plain switches straight into the result, while options with a
 * syntax of their own are first kept as texts. Once the whole line has parsed, those texts are
 * read into the fit's spec, which is then checked as a whole. A value found wrong at that second
 * stage is reported in the same way as a usage error, and an error of another status passes on to
 * the caller.
 */
#include "fit/command/options.h"

#include <CLI/CLI.hpp>

#include "command/command_line.h"
#include "command/common_options.h"
#include "fit/command/spec_text.h"
#include "fit/data/data_read_options.h"
#include "fit/uncertainty/uncertain_inputs.h"
#include "state/error.h"

namespace swctt {

namespace {

constexpr const char* kProgram = "swctt fit";

// The options' texts as the command line gives them, before they are read
// into the spec.
struct FitTexts {
  // Defaults are written as texts too, so they go through the same reading as what the user types.
  // The text therefore cannot tell whether --free was given, which is why spec_of() is told
  // separately.
  std::string free = "SOR,RATEK";
  // Each element may itself hold several bounds separated by commas; spec_of() joins them into one
  // list in the order given.
  std::vector<std::string> bounds;
  std::string weights = "peak";
  // Left unset when the option is absent, which spec_of() uses both to skip reading a grid and to
  // decide whether to fit at all.
  std::optional<std::string> scan;
  int max_iterations = 50;
  std::optional<double> cover_slug;
  std::optional<std::string> stages;
  std::string columns;
  DataReadTexts reading;
  // Numbers held as such are converted by CLI11, which turns away a text that is not a number
  // during the parse. The counts held as texts further down are converted later, in spec_of().
  int starts = 1;
  std::uint64_t seed = 1;
  bool profile = false;
  std::optional<std::string> uncertain;
  std::optional<std::string> bootstrap;  // empty: the default count
  std::string noise = "residuals";
  std::optional<std::string> draws;
  bool posterior = false;
  // Unset means that spec_of() leaves the spec's own default alone; the defaults quoted in the
  // help texts are not repeated here as values.
  std::optional<std::string> walkers, steps, residual_sd;
};

// The options of the uncertainty of the fitted values (src/fit/uncertainty/uncertainty.h).
void add_uncertainty_options(CLI::App& app, FitTexts& options) {
  app.add_flag("--profile", options.profile,
               "also find the profile interval of every free value (the misfit with the other "
               "values fitted again at each point); SOR's is found whenever one of the options "
               "below is given. With any of them, also writes PREFIX-uncertainty.svg");
  app.add_option("--uncertain", options.uncertain,
                 "measured values of the deck known only to a distribution, drawn in a Monte "
                 "Carlo loop that fits again from the best fit (and priors of the posterior): " +
                     std::string(kUncertainNames) +
                     " (H2: layer 2's), normal NAME=MEAN:SD or uniform NAME=LO..HI, e.g. "
                     "PARTK=4:0.3")
      ->type_name("NAME=MEAN:SD,...")
      ->check(not_an_option());
  // The count may be left out: expected(0, 1) accepts the bare option, which then holds an empty
  // text. An absent option holds nothing, so the two cases stay apart.
  app.add_option("--bootstrap", options.bootstrap,
                 "also vary the data noise: fit N data sets (default 200) made of the fitted "
                 "curve and resampled residuals, together with the draws of --uncertain; "
                 "writes PREFIX-ensemble.csv")
      ->type_name("[N]")
      ->expected(0, 1)
      ->check(not_an_option());
  app.add_option("--noise", options.noise,
                 "noise of the bootstrap's data sets: residuals (default: resampled per tracer) "
                 "or normal (at each tracer's residual level)")
      ->type_name("residuals|normal")
      ->check(not_an_option());
  app.add_option("--draws", options.draws,
                 "draws of the Monte Carlo loop (default 200; --bootstrap N sets it too)")
      ->type_name("N")
      ->check(not_an_option());
  app.add_flag("--posterior", options.posterior,
               "also sample the posterior of the free values and the uncertain values (an "
               "affine-invariant ensemble sampler); writes PREFIX-posterior.csv");
  app.add_option("--walkers", options.walkers,
                 "walkers of the posterior's sampler (default 32; even, at least twice the "
                 "values sampled)")
      ->type_name("N")
      ->check(not_an_option());
  app.add_option("--steps", options.steps, "steps of every walker (default 3000)")
      ->type_name("N")
      ->check(not_an_option());
  app.add_option("--residual-sd", options.residual_sd,
                 "the SD of a measured value of A, B and C in concentration units, when known; "
                 "a tracer not given has its SD estimated (Jeffreys' prior)")
      ->type_name("A=SD,B=SD,C=SD")
      ->check(not_an_option());
}

// The options of how the measured data are read (src/fit/data/data_read_options.h).
void add_data_options(CLI::App& app, DataReadTexts& texts, std::optional<std::string>& rates) {
  app.add_option("--separator", texts.separator,
                 "separator of the measured data's cells: ',', ';' or tab (default: the one the "
                 "header line holds most of); with ';' or tab a decimal comma is read")
      ->type_name(",|;|tab")
      ->check(not_an_option());
  app.add_option("--header-row", texts.header_row,
                 "line of the measured data's header, from 1 (default: the first that is not "
                 "blank or a # comment); the lines above it are passed over")
      ->type_name("N")
      ->check(not_an_option());
  app.add_option("--below-detection", texts.below_detection,
                 "a value below the detection limit (<0.5, ND, BDL) is read as missing (default), "
                 "zero, half the limit or the limit")
      ->type_name("missing|zero|half|limit")
      ->check(not_an_option());
  app.add_option("--date-order", texts.date_order,
                 "order of day and month in dates such as 03/04/2024 (default: as the dates tell, "
                 "a day above 12)")
      ->type_name("dmy|mdy")
      ->check(not_an_option());
  app.add_option("--production-start", texts.production_start,
                 "date and time the production began, for samples logged by date and time "
                 "(default: the rate log's first entry, else the first sample)")
      ->type_name("DATETIME")
      ->check(not_an_option());
  app.add_option("--duplicates", texts.duplicates,
                 "rows at the same time or volume: averaged (default, with a note) or refused")
      ->type_name("average|refuse")
      ->check(not_an_option());
  // Bound to its own argument and not to the reading's texts, because it is the path of another
  // file that the command opens itself.
  app.add_option("--rates", rates,
                 "the well's production rate log (a time column and a rate, bbl/day unless its "
                 "header says): samples on a time axis stand at the volume it integrates to, in "
                 "place of time x QPTOT")
      ->type_name("FILE")
      ->check(not_an_option());
}

// The texts read into the spec; throws swctt::Error (status 2).
FitSpec spec_of(const FitTexts& t, bool free_given) {
  FitSpec spec;
  spec.free = free_names_of(t.free);
  // Without --scan the command fits. With --scan alone it only scans, and with --scan and --free
  // it does both. Writing --free SOR,RATEK beside --scan thus asks for a fit, although the text
  // equals the default.
  spec.fitting = !t.scan || free_given;
  for (const std::string& list : t.bounds) {
    const std::vector<BoundSpec> bounds = bounds_of(list);
    // Appended, not assigned: --bounds SOR=0.05:0.5 followed by --bounds RATEK=:2 leaves both
    // bounds in the spec.
    spec.bounds.insert(spec.bounds.end(), bounds.begin(), bounds.end());
  }
  spec.weights = weights_of(t.weights);
  if (t.scan) spec.scan = scan_of(*t.scan);
  spec.max_iterations = t.max_iterations;
  spec.cover_slug = t.cover_slug;
  if (t.stages) spec.stages = stages_of(*t.stages);
  spec.reading = data_read_options(t.reading, t.columns);
  spec.starts = t.starts;
  spec.seed = t.seed;
  // A reference into the spec, so the assignments below fill the spec that is returned.
  UncertaintySpec& u = spec.uncertainty;
  u.profile = t.profile;
  if (t.uncertain) u.uncertain = parse_uncertain_inputs(*t.uncertain);
  // Presence alone switches the bootstrap on, and the count changes only when a number came with
  // it. A bare --bootstrap keeps the spec's default count, while --bootstrap 500 sets the switch
  // and a count of 500.
  u.bootstrap = t.bootstrap.has_value();
  if (t.bootstrap && !t.bootstrap->empty()) {
    u.bootstrap_count = count_of(*t.bootstrap, "--bootstrap", kFewestDraws);
  }
  u.noise = noise_of(t.noise);
  // Kept apart from the bootstrap's count: --bootstrap 500 --draws 300 leaves 500 in one field and
  // 300 in the other, and neither overwrites the other here.
  if (t.draws) u.draws = count_of(*t.draws, "--draws", kFewestDraws);
  u.posterior = t.posterior;
  if (t.walkers) u.walkers = count_of(*t.walkers, "--walkers", kFewestWalkers);
  if (t.steps) u.steps = count_of(*t.steps, "--steps", kFewestSteps);
  // Takes the whole uncertainty spec and stores what it reads there itself, unlike the readers
  // above, which return their value.
  if (t.residual_sd) read_residual_sds(*t.residual_sd, u);
  return spec;
}

}  // namespace

// Returns either the options with status 0, or no options and the status to exit with. Values
// wrong in syntax or in combination end in a usage message on `err`; an error that is not a usage
// error is thrown.
ParsedCommandLine<FitOptions> parse_fit_options(const std::vector<std::string>& args,
                                                std::ostream& out, std::ostream& err) {
  // Both targets are declared before the parser, which keeps references to their fields and writes
  // through them during the parse. They have to stay in place until it is done.
  FitOptions options;
  FitTexts texts;
  CLI::App app(
      "Fits the first data set of the base deck to a measured response: bounded nonlinear least "
      "squares over the chosen layer values, with 95 % intervals. Only the first data set is "
      "fitted; the base deck gives every value that is not fitted and the start of the fit. "
      "Writes PREFIX-fit.json (the result), PREFIX-fitted.dat (the first data set with the "
      "fitted values, a deck the console program runs as it is), with --schedule "
      "PREFIX-fitted-schedule.yaml (the schedule with its fitted values), PREFIX-fit.csv (measured "
      "and "
      "fitted concentrations) and PREFIX-fit.svg (a chart of both). Exit status 0, 1 for bad "
      "input or a failed run, 2 for a usage error, 3 when the fit does not converge or the data "
      "determine nothing, 130 or 143 when stopped by SIGINT or SIGTERM.",
      "swctt fit");
  app.add_option("--deck", options.deck, "base deck; its first data set is fitted")
      ->required()
      ->type_name("BASE")
      ->check(not_an_option());
  app.add_option("--data", options.data,
                 "measured response as the laboratory exports it: a header row, then a row per "
                 "sample (comma, semicolon or tab separated); a column QCUM or VOLUME (cumulative "
                 "produced volume, bbl or the unit its header gives), TIME or HOURS (since the "
                 "production start, or dates and times), and columns of A, B and/or the cover "
                 "tracer C (CA, EtOAc, CB, EtOH, CC, MeOH, ...: docs/guide/measured-data.md); "
                 "blank, NA and '-' cells are missing values")
      ->required()
      ->type_name("MEASURED.csv")
      ->check(not_an_option());
  app.add_option("--free", texts.free,
                 "values to fit (default SOR,RATEK): SOR, RATEK, XLMIX one value for all layers; "
                 "SOR2, RATEK1, ... one layer's own; FLOW the flow fractions of decks of several "
                 "layers (the last layer takes the rest); BG_A, BG_B, BG_C backgrounds, DILUTION "
                 "the share recovered, SCALE_A, SCALE_B, SCALE_C another unit (the misfit's "
                 "alone)")
      ->type_name("LIST")
      ->check(not_an_option());
  app.add_option("--bounds", texts.bounds,
                 "bounds of free values (defaults 0 <= SOR <= 0.99, RATEK >= 0, XLMIX >= 0.01); "
                 "an empty side keeps its default, e.g. SOR=0.05:0.5,RATEK=:2")
      ->type_name("NAME=LO:HI,...")
      ->check(not_an_option());
  app.add_option("--weights", texts.weights,
                 "scale of each tracer's residuals: peak (default: 1 / its peak measured value), "
                 "none, or A=W,B=W,C=W (C the cover tracer; a tracer left out is not fitted)")
      ->type_name("WEIGHTS")
      ->check(not_an_option());
  // The default depends on the data file's name, which is unknown until the line is parsed, so it
  // is filled in at the end of this function.
  add_prefix_option(app, options.prefix, "the data file");
  app.add_option("--scan", texts.scan,
                 "also run the deck over a grid of one value and write PREFIX-scan.csv (the "
                 "misfit per value) and PREFIX-scan.svg; the other free values are at their "
                 "best fit, or as the deck gives them when --free is not given (then nothing "
                 "is fitted)")
      ->type_name("NAME=LO:HI:STEP")
      ->check(not_an_option());
  add_threads_option(app, options.threads, "threads of the fit's derivatives and of the scan");
  app.add_option("--max-iterations", texts.max_iterations,
                 "iterations of the least-squares solver (default 50, at most 100000)")
      ->type_name("N");

  app.add_option("--cover-slug", texts.cover_slug,
                 "the cover tracer's own slug time, days (default: A's, TINJ), for a cover "
                 "tracer injected longer than the ester, up to the whole injection (TFLOW)")
      ->type_name("DAYS")
      ->check(not_an_option());
  app.add_option("--stages", texts.stages,
                 "all: every free value at once; cover,all (the default with a cover tracer's "
                 "column): first the flow's values (XLMIX, FLOW, DILUTION, BG_C, SCALE_C) on the "
                 "cover tracer alone, then every free value on every tracer")
      ->type_name("all|cover,all")
      ->check(not_an_option());
  app.add_option(
         "--columns", texts.columns,
         "roles of measured columns the reader does not know by name: HEADER=ROLE, ROLE "
         "one of volume, step, days, hours, A, B, C, none; e.g. 'MeOH (ppm)=C,Elapsed=hours'")
      ->type_name("HEADER=ROLE,...")
      ->check(not_an_option());
  app.add_option("--starts", texts.starts,
                 "fits from N starts (default 1, at most 10000): the deck's and N - 1 of a seeded "
                 "Latin hypercube "
                 "over the free values' bounds, side by side; the best is kept and every distinct "
                 "optimum within 10 % of its cost is reported")
      ->type_name("N");
  // One seed serves the starts and all random draws, so repeating a run takes this single number
  // besides the same inputs and options.
  add_seed_option(app, texts.seed,
                  "seed of the starts' Latin hypercube and of the draws of the bootstrap, the "
                  "Monte Carlo loop and the sampler (default 1); the results do not depend on the "
                  "number of threads");
  // Has to come before --schedule: that option names --rates in its exclusion, and CLI11 throws
  // when the option named does not exist yet.
  add_data_options(app, texts.reading, options.rates);
  // Exclusions in CLI11 hold both ways, so the order of the two options on the command line does
  // not matter. The schedule's production periods place the samples, which leaves no role for a
  // rate log.
  app.add_option("--schedule", options.schedule,
                 "fit with the field model: the test's periods, rates, tracers, cover "
                 "concentration and dispersivity from this YAML file (the deck's rates and "
                 "times unused; samples on a time axis stand at the volume its production "
                 "periods give; DISPERSIVITY and DRIFT may be freed)")
      ->type_name("FILE")
      ->check(not_an_option())
      ->excludes("--rates");
  // The schedule's periods say how long the cover tracer went in.
  app.get_option("--cover-slug")->excludes(app.get_option("--schedule"));
  add_uncertainty_options(app, texts);
  app.add_flag("--quiet", options.quiet, "no progress line on standard error");
  app.add_flag("--png", options.png,
               "also a PNG beside every SVG chart (PREFIX-fit.png, ...), for report templates");
  app.add_option("--html", options.html,
                 "also the whole interpretation in one self-contained HTML file: the inputs, "
                 "the fit and its charts, the uncertainty, diagnostics and warnings")
      ->type_name("FILE")
      ->check(not_an_option());

  // A status returned here ends the command before any of the texts is read; an empty result means
  // that the targets are filled and the run goes on.
  if (const auto status = parse_command_line(app, args, kProgram, kFitUsage, out, err)) {
    return {std::nullopt, *status};
  }
  try {
    // The count is known only after the parse. It tells an explicit --free from the default text,
    // as the choice between fitting and scanning needs.
    options.spec = spec_of(texts, app.count("--free") > 0);
    check_fit_spec(options.spec);
  } catch (const Error& error) {
    // Only status 2 marks a mistake in the command line, answered with the usage text. Any other
    // error is rethrown as it is, keeping its own status and message.
    if (error.status() != 2) throw;
    return {std::nullopt, usage_error(err, kProgram, kFitUsage, error.what())};
  }
  // Set after spec_of(), whose result replaces the whole spec: names stored earlier would be lost.
  options.spec.deck_name = options.deck;
  options.spec.data_name = options.data;
  // The data path is final by now, so a prefix can be derived from it when none was given.
  options.prefix = prefix_or_default(options.prefix, options.data);
  return {options, 0};
}

}  // namespace swctt
