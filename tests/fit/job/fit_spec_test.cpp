// A fit's spec is checked twice: on its own, before any file is read, and
// then against the deck and the data. Each fault is said once, in one form,
// whichever edge built the spec.
#include "fit/job/fit_spec.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "fit/command/command.h"
#include "state/error.h"
#include "support/run_program.h"

namespace swctt {
namespace {

// The message of the spec's refusal, or "accepted".
std::string refusal(const FitSpec& spec) {
  try {
    // An accepted spec makes check_fit_spec return normally, so control falls through to the last
    // line. An exception of another type than Error is not caught here and fails the test that
    // called.
    check_fit_spec(spec);
  } catch (const Error& error) {
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot stand
    // in a function that returns a string. A wrong status is recorded and the message is still
    // compared by the caller.
    EXPECT_EQ(error.status(), 2) << error.what();
    return error.what();
  }
  return "accepted";
}

// Each row makes one change to a default FitSpec and compares the whole outcome by equality. The
// first row changes nothing and is accepted, which shows that a refusal further down comes from
// the row's own change. A new default that is itself refused would break that row first.
TEST(FitSpecAlone, EachFaultIsAUsageErrorNamingItsOption) {
  struct Case {
    // Filled with __LINE__ in each row and put in the trace, so that a failure inside the shared
    // loop points to its row.
    int line;
    // A change and not a finished spec, so a row states just the fields it is about and the rest
    // follow FitSpec's defaults.
    std::function<void(FitSpec&)> change;
    std::string message;
  };
  const Case cases[] = {
      {__LINE__, [](FitSpec&) {}, "accepted"},
      {__LINE__, [](FitSpec& s) { s.free.clear(); }, "--free: no parameter named"},
      {__LINE__,
       [](FitSpec& s) {
         // The repeated name is not next to its twin: RATEK stands between the two SORs, so a
         // check that compared neighbours alone would miss it.
         s.free = {"SOR", "RATEK", "SOR"};
       },
       "--free: 'SOR' is named twice"},
      // A scan alone names no free value, and needs none.
      {__LINE__,
       [](FitSpec& s) {
         s.free.clear();
         // This is what makes the empty list acceptable. With fitting left as it was, clearing
         // free is refused, as the row with "no parameter named" shows.
         s.fitting = false;
         s.scan = ScanSpec{"SOR", 0.1, 0.3, 0.1};
       },
       "accepted"},
      {__LINE__,
       [](FitSpec& s) {
         s.bounds = {{"SOR", 0.5, 0.1}};
       },
       "--bounds: 'SOR=0.5:0.1': LO is not below HI"},
      {__LINE__,
       [](FitSpec& s) {
         // Equal ends are refused too: 0.2 is not below 0.2, so the comparison is strict and a
         // range of no width does not pass.
         s.bounds = {{"SOR", 0.2, 0.2}};
       },
       "--bounds: 'SOR=0.2:0.2': LO is not below HI"},
      {__LINE__,
       [](FitSpec& s) {
         // A missing LO leaves that side open. There is nothing to compare with 2, so the order
         // check must not refuse it.
         s.bounds = {{"RATEK", std::nullopt, 2}};
       },
       "accepted"},
      {__LINE__,
       [](FitSpec& s) {
         s.weights.kind = WeightSpec::Kind::kFactors;
         // The message quotes the one factor at fault, B, and not A or C, which this row leaves
         // alone. The row after it sets the kind with no factor at all, which is refused for a
         // different reason.
         s.weights.b = -1;
       },
       "--weights: 'B=-1': the factor is not a number >= 0"},
      {__LINE__, [](FitSpec& s) { s.weights.kind = WeightSpec::Kind::kFactors; },
       "--weights: no factor given (peak, none, or A=FACTOR, B=FACTOR, C=FACTOR)"},
      {__LINE__,
       [](FitSpec& s) {
         // STEP is above 0 here, so the fault is the order alone: HI 0.1 lies below LO 0.4. The
         // next row breaks the other half of the rule, and both share one message.
         s.scan = ScanSpec{"SOR", 0.4, 0.1, 0.1};
       },
       "--scan: 'SOR=0.4:0.1:0.1': needs STEP > 0 and HI >= LO"},
      {__LINE__,
       [](FitSpec& s) {
         // LO and HI are in order, so the zero step is the one fault. Adding 0 to 0.1 would not
         // bring a scan any nearer to 0.4.
         s.scan = ScanSpec{"SOR", 0.1, 0.4, 0};
       },
       "--scan: 'SOR=0.1:0.4:0': needs STEP > 0 and HI >= LO"},
      // 0 to 0.5 by 1e-4: 5001 values (numbers shown as std::to_chars writes them).
      {__LINE__,
       [](FitSpec& s) {
         // The ends are in order and the step is positive, so the limit on the number of values is
         // what refuses this scan.
         s.scan = ScanSpec{"SOR", 0, 0.5, 1e-4};
       },
       "--scan: 'SOR=0:0.5:1e-04' has more than 1000 values"},
      {__LINE__, [](FitSpec& s) { s.max_iterations = 0; },
       "--max-iterations: '0' is not a whole number from 1 to 100000"},
      {__LINE__, [](FitSpec& s) { s.max_iterations = 100001; },
       "--max-iterations: '100001' is not a whole number from 1 to 100000"},
      {__LINE__, [](FitSpec& s) { s.starts = 0; },
       "--starts: '0' is not a whole number from 1 to 10000"},
      {__LINE__, [](FitSpec& s) { s.cover_slug = -2; },
       "--cover-slug -2: the cover tracer's slug time must be more than 0"},
      {__LINE__,
       [](FitSpec& s) {
         // The two headers are spelled differently but count as one column: neither letter case
         // nor a unit in brackets sets them apart. That their roles differ, hours and days, does
         // not excuse the repeat.
         s.reading.columns = {column_assignment("Time (h)", "hours"),
                              column_assignment("TIME", "days")};
       },
       "--columns: the column 'TIME' is given twice"},
      {__LINE__,
       [](FitSpec& s) {
         s.uncertainty.bootstrap = true;
         s.uncertainty.bootstrap_count = 1;
       },
       "--bootstrap: '1' is not a whole number from 2 to 10000000"},
      {__LINE__,
       [](FitSpec& s) {
         s.uncertainty.bootstrap = true;
         // Both counts lie within 2 to 10000000, so neither range check answers first and the
         // clash between them is what is reported.
         s.uncertainty.bootstrap_count = 20;
         s.uncertainty.draws = 30;
       },
       "--bootstrap 20 and --draws 30 give two counts of the one Monte Carlo loop"},
      {__LINE__, [](FitSpec& s) { s.uncertainty.draws = 30; },
       "--draws: there is nothing to draw without --bootstrap or --uncertain"},
      {__LINE__,
       [](FitSpec& s) {
         // The bootstrap must be on for the range check to show. Without it, draws is refused
         // because there is nothing to draw, as in the row before.
         s.uncertainty.bootstrap = true;
         s.uncertainty.draws = 1;
       },
       "--draws: '1' is not a whole number from 2 to 10000000"},
      {__LINE__, [](FitSpec& s) { s.uncertainty.noise = NoiseModel::kNormal; },
       "--noise is an option of --bootstrap"},
      {__LINE__,
       [](FitSpec& s) {
         // With posterior off, setting steps would be refused as an option of --posterior, and the
         // lower limit would go untested. The value 99 is one below the limit of 100.
         s.uncertainty.posterior = true;
         s.uncertainty.steps = 99;
       },
       "--steps: '99' is not a whole number from 100 to 10000000"},
      {__LINE__,
       [](FitSpec& s) {
         s.uncertainty.posterior = true;
         s.uncertainty.walkers = 1;
       },
       "--walkers: '1' is not a whole number from 2 to 10000000"},
      {__LINE__, [](FitSpec& s) { s.uncertainty.walkers = 8; },
       "--walkers, --steps and --residual-sd are options of --posterior"},
      {__LINE__, [](FitSpec& s) { s.uncertainty.sd_c = 0.5; },
       "--walkers, --steps and --residual-sd are options of --posterior"},
      {__LINE__,
       [](FitSpec& s) {
         s.uncertainty.posterior = true;
         // Zero is the edge of the rule: the SD must be more than 0, whereas a weight factor may
         // be 0.
         s.uncertainty.sd_a = 0;
       },
       "--residual-sd: 'A=0' is not A=SD, B=SD or C=SD with an SD > 0"},
      {__LINE__,
       [](FitSpec& s) {
         // Each distribution is of a different kind, so the repeat is found by the parameter's
         // name and not by comparing whole entries.
         s.uncertainty.uncertain = {{"PARTK", InputDistribution::normal(4, 0.3)},
                                    {"PARTK", InputDistribution::uniform(3, 5)}};
       },
       "--uncertain: 'PARTK' is given twice"},
      {__LINE__,
       [](FitSpec& s) {
         // The same scan without a fit is accepted in an earlier row, so asking for the profile is
         // the one thing that makes this spec refusable.
         s.fitting = false;
         s.scan = ScanSpec{"SOR", 0.1, 0.3, 0.1};
         s.uncertainty.profile = true;
       },
       "--profile, --uncertain, --bootstrap and --posterior need a fit (--free with --scan)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Made anew for each row, so that one row's change cannot reach the next.
    FitSpec spec;
    c.change(spec);
    EXPECT_EQ(refusal(spec), c.message);
  }
}

// The command says a fault of its spec before it opens any file: a deck
// and data that do not exist are never reached.
TEST(FitSpecAlone, TheCommandRefusesItBeforeAnyFileIsRead) {
  struct Case {
    int line;
    std::vector<std::string> args;
    // Compared as a beginning, not as the whole line. The --uncertain row relies on this: its text
    // stops after the quoted value and leaves the reason open.
    std::string first_line;  ///< of standard error
  };
  // The rows mix text that cannot be read at all, such as 'bogus' or 'SOR=x:1', with values that
  // read well but break a rule of the spec, such as 'A=-2' or 'SOR=0.5:0.1'. Both kinds must come
  // out in the same form, with the command's prefix.
  const Case cases[] = {
      {__LINE__,
       {"--weights", "bogus"},
       "swctt fit: --weights: 'bogus' is not peak, none, A=FACTOR, B=FACTOR or C=FACTOR"},
      {__LINE__,
       {"--weights", "A=-2"},
       "swctt fit: --weights: 'A=-2': the factor is not a number >= 0"},
      {__LINE__,
       {"--bounds", "SOR=0.5:0.1"},
       "swctt fit: --bounds: 'SOR=0.5:0.1': LO is not below HI"},
      {__LINE__, {"--bounds", "SOR"}, "swctt fit: --bounds: 'SOR' is not of the form NAME=LO:HI"},
      {__LINE__, {"--bounds", "SOR=x:1"}, "swctt fit: --bounds: 'SOR=X:1': 'X' is not a number"},
      {__LINE__,
       {"--scan", "SOR=0.1:0.4"},
       "swctt fit: --scan: 'SOR=0.1:0.4' is not of the form NAME=LO:HI:STEP"},
      {__LINE__,
       {"--stages", "flow,all"},
       "swctt fit: --stages: 'flow,all' is not all or cover,all"},
      {__LINE__,
       {"--noise", "gaussian"},
       "swctt fit: --noise: 'gaussian' is not residuals or normal"},
      {__LINE__,
       {"--bootstrap", "lots"},
       "swctt fit: --bootstrap: 'lots' is not a whole number from 2 to 10000000"},
      {__LINE__,
       {"--draws", "5"},
       "swctt fit: --draws: there is nothing to draw without --bootstrap or --uncertain"},
      {__LINE__,
       {"--max-iterations", "0"},
       "swctt fit: --max-iterations: '0' is not a whole number from 1 to 100000"},
      {__LINE__,
       {"--columns", "TIME=fortnights"},
       "swctt fit: --columns: 'TIME=fortnights': 'fortnights' is not a column role (volume, step, "
       "days, hours, minutes, seconds, datetime, A, B, C or none)"},
      {__LINE__, {"--uncertain", "PARTK=4"}, "swctt fit: --uncertain: 'PARTK=4': "},
      {__LINE__,
       {"--residual-sd", "D=1", "--posterior"},
       "swctt fit: --residual-sd: 'D=1' is not A=SD, B=SD or C=SD with an SD > 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> args{"--deck", "missing.dat", "--data", "x.csv"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::ostringstream out, err;
    // The command reports the fault by its return value and the error stream, so no Error should
    // leave this call.
    EXPECT_EQ(run_fit_command(args, out, err), 2);
    // If the text has no newline, find gives npos and substr takes all of it, so the check below
    // still has a line to show.
    const std::string first = err.str().substr(0, err.str().find('\n'));
    EXPECT_TRUE(first.starts_with(c.first_line)) << first;
    // The usage follows, as for any usage error; nothing on standard output.
    EXPECT_NE(err.str().find("\nusage: swctt fit --deck BASE"), std::string::npos) << err.str();
    EXPECT_EQ(out.str(), "");
  }
}

// The program itself: status 2 and the one prefix, the deck never opened.
TEST(FitSpecAlone, TheProgramExitsWithTheUsageStatus) {
  const test::TempDir dir;
  // The faulty option stands before --deck and --data here, while the test above appends it after
  // them, so the refusal does not hang on the order of the arguments.
  const auto result = test::run_with_pipes(
      test::swctt_binary(),
      {"fit", "--weights", "bogus", "--deck", "missing.dat", "--data", "x.csv"}, "", dir.path());
  EXPECT_EQ(result.status, 2);
  EXPECT_TRUE(result.err.starts_with("swctt fit: --weights: 'bogus' is not peak, none"))
      << result.err;
  EXPECT_EQ(result.err.find("missing.dat"), std::string::npos) << result.err;
}

// An option loses its dashes, turns inner dashes into underscores and gains an equals sign:
// --max-iterations becomes max_iterations=. The rows also fix what counts as its value: 20,
// 'HEADER=B' and cover,all are joined to the name, while a following "or", "and", "are" or "give"
// stays a separate word.
TEST(FitSpecAlone, MessagesInPythonsTermsNameTheKeywords) {
  struct Case {
    const char* message;
    const char* keywords;
  };
  const Case cases[] = {
      {"--draws: there is nothing to draw without --bootstrap or --uncertain",
       "draws=: there is nothing to draw without bootstrap= or uncertain="},
      {"--max-iterations: '0' is not a whole number from 1 to 100000",
       "max_iterations=: '0' is not a whole number from 1 to 100000"},
      {"--walkers, --steps and --residual-sd are options of --posterior",
       "walkers=, steps= and residual_sd= are options of posterior="},
      // A value after the option stays with it.
      {"--bootstrap 20 and --draws 30 give two counts of the one Monte Carlo loop",
       "bootstrap=20 and draws=30 give two counts of the one Monte Carlo loop"},
      {"--cover-slug 0: the cover tracer's slug time must be more than 0",
       "cover_slug=0: the cover tracer's slug time must be more than 0"},
      {"--stages cover,all: the cover tracer's stage needs measured values",
       "stages=cover,all: the cover tracer's stage needs measured values"},
      {"give it a role with --columns 'HEADER=B'", "give it a role with columns='HEADER=B'"},
      {"every value of CA is 0, so it has no peak to scale by (give --weights)",
       "every value of CA is 0, so it has no peak to scale by (give weights=)"},
      // Not an option: a negative number, a dash inside a word.
      {"'SOR=-1:2' x--y", "'SOR=-1:2' x--y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(keyword_message(c.message), c.keywords);
  }
}

}  // namespace
}  // namespace swctt
