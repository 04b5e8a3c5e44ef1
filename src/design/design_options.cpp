/*
 * Declares the command line of `swctt design` with CLI11, binding options to the fields of
 * DesignOptions, and parses the arguments. Simple ranges and the choice between the two ways of
 * sampling are enforced here, while compound texts such as those of --noise, --vary and --limit
 * are kept as strings for later reading. The caller gets either the options with status 0, or no
 * options and the status to end with.
 */
#include "design/design_options.h"

#include <CLI/CLI.hpp>

#include "command/command_line.h"
#include "command/common_options.h"
#include "design/sampling.h"

namespace swctt {

ParsedCommandLine<DesignOptions> parse_design_options(const std::vector<std::string>& args,
                                                      std::ostream& out, std::ostream& err) {
  // CLI11 holds references to these fields and writes to them while parsing, so the object must
  // outlive `app`. An option that is not given leaves the default of its field in place.
  DesignOptions options;
  CLI::App app(
      "Plans a tracer test for the SOR precision it must reach: for the plan's first data set "
      "and a guessed SOR, the standard error and 95 % interval the fit of its samples would "
      "give SOR and each free value (to first order, from the model's derivatives at the "
      "guess, with the measurement noise and PARTK's uncertainty), their correlations, and the "
      "bias of the SOR that the simple calculated BETA implies; checked by fitting simulated "
      "tests. With --vary, the same over a grid of designs, and the best design within the "
      "limits. Writes PREFIX-design.json, PREFIX-design.csv and PREFIX-design.svg. Exit status "
      "0, 1 for bad input or a failed run, 2 for a usage error, 3 when the design does not "
      "determine SOR (no design of the grid within the limits does), 130 or 143 when stopped "
      "by SIGINT or SIGTERM.",
      "swctt design");
  // The only option declared here that must be given. The text options below carry the same
  // not_an_option() check; the numeric ones rely on the conversion to a number instead.
  app.add_option("--deck", options.deck, "the planned test: a deck; its first data set is designed")
      ->required()
      ->type_name("PLAN")
      ->check(not_an_option());
  app.add_option("--schedule", options.schedule,
                 "a schedule file of the test's periods (YAML): every run of the design, the "
                 "grid's and the simulated tests', is the field model's through it; the deck's "
                 "QITOT, QPTOT, TINJ, TFLOW, TSOAK and TPROD are then not used, and --vary takes "
                 "the periods' DAYSn and RATEn")
      ->type_name("FILE")
      ->check(not_an_option());
  // Stays empty when not given, which tells an explicit guess from the default, the SOR of the
  // deck.
  app.add_option("--sor", options.sor,
                 "the SOR to design for, in [0, 0.99] (default: the deck's), written into every "
                 "layer that a free SOR value sets")
      ->type_name("GUESS");
  // Kept as text because 2, 2% and 0.5abs are all accepted and the ending decides what the number
  // means.
  app.add_option("--noise", options.noise,
                 "the measurement noise, normal: a percentage of each tracer's peak (default 2; "
                 "also 2%) or an absolute standard deviation in concentration units (0.5abs)")
      ->type_name("PCT|SDabs")
      ->check(not_an_option());
  // The cast gives both bounds of CLI::Range the same type, which its template needs. The option
  // pointer is kept for the exclusion below.
  CLI::Option* samples =
      app.add_option("--samples", options.samples,
                     "the number of samples, spread evenly over the produced volume QPTOT x TPROD "
                     "(a schedule's production periods; default 100)")
          ->type_name("N")
          ->check(CLI::Range(1, static_cast<int>(kMostSamples)));
  // Zero is refused along with negative values: a spacing of 0 bbl would give no finite number of
  // samples.
  CLI::Option* every = app.add_option("--sample-every", options.sample_every,
                                      "a sample every BBL of produced volume instead")
                           ->type_name("BBL")
                           ->check(CLI::PositiveNumber);
  // CLI11 applies the exclusion in both directions, so one call is enough. Neither field has a
  // default, so with neither option given both stay empty and the default count is left to the
  // code that reads them.
  samples->excludes(every);
  app.add_option("--uncertain", options.uncertain,
                 "PARTK's uncertainty, normal MEAN:SD or uniform LO..HI (and with a schedule the "
                 "shut-in's DRIFT, ft/day; a comma-separated list): the fit takes each at its "
                 "mean, and the precision includes its share")
      ->type_name("NAME=MEAN:SD")
      ->check(not_an_option());
  app.add_option("--free", options.free,
                 "the values the fit of the test will fit (default SOR,RATEK), as swctt fit takes "
                 "them; one of them a SOR")
      ->type_name("LIST")
      ->check(not_an_option());
  // Bound to a vector, so a second --vary adds a second axis. The text is not split here, and the
  // limits on axes and designs that the help names are not applied by this declaration.
  app.add_option("--vary", options.vary,
                 "a grid of a plan value, one or two of TINJ, TFLOW, TSOAK, TPROD, QITOT, QPTOT, "
                 "SAMPLES, SAMPLE_EVERY (at most 10000 designs); with a schedule, DAYSn and "
                 "RATEn (period n's days and rate in bbl/day, n from 1 in the file's order) in "
                 "place of the deck's times and rates, and DRIFT (the shut-in's, ft/day: the "
                 "best design is then the one whose largest error over the drifts is least)")
      ->type_name("NAME=LO:HI:STEP")
      ->check(not_an_option());
  // A comma does not split the text at this point: DAYS=30,SAMPLES=50 arrives as one string, and
  // repeating the option adds another.
  app.add_option("--limit", options.limits,
                 "limits of the design search: INJECTED (the total injected volume QITOT x TFLOW, "
                 "bbl), DAYS (on the well, TFLOW + TSOAK + TPROD), SAMPLES; with a schedule, "
                 "its injections' volume and its periods' days")
      ->type_name("NAME=MOST,...")
      ->check(not_an_option());
  // Zero is inside the range because it is the way to switch the simulated tests off.
  app.add_option("--check", options.check,
                 "the number of simulated tests, fitted, that check the prediction (default 100; "
                 "0: none)")
      ->type_name("N")
      ->check(CLI::Range(0, 100000));
  add_seed_option(app, options.seed, "the seed of the simulated tests (default 1)");
  add_threads_option(app, options.threads, "threads of the design's runs");
  add_prefix_option(app, options.prefix, "the deck");
  app.add_flag("--quiet", options.quiet, "print nothing but warnings, and no progress line");
  app.add_flag("--png", options.png, "also PREFIX-design.png, the chart as a picture");
  app.add_option("--html", options.html,
                 "also the design in one self-contained HTML page: the plan, the charts, the "
                 "result and its warnings")
      ->type_name("FILE")
      ->check(not_an_option());

  // A status means that the run ends here, for instance after a usage error; an empty one means
  // that the fields are filled.
  if (const auto status = parse_command_line(app, args, "swctt design", kDesignUsage, out, err)) {
    return {std::nullopt, *status};
  }
  // Has to follow the parsing, because the default prefix is derived from the deck, which is known
  // only now.
  options.prefix = prefix_or_default(options.prefix, options.deck);
  return {options, 0};
}

}  // namespace swctt
