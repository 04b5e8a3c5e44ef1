// `swctt check` on a table of decks: a clean deck, and one deck for each
// finding, each triggering exactly what it was made to trigger; the figure
// behind each finding, worked out by hand or read off the report.
#include <gtest/gtest.h>
#include "check/check_text.h"
#include "output/number_text.h"

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "check/check_fixture.h"
#include "check/diagnostics.h"
#include "driver/driver.h"
#include "input/deck_reader.h"
#include "report/report.h"
#include "report/report_output.h"
#include "state/error.h"

namespace swctt {
namespace {

using check_testing::check_text;
using check_testing::deck;
using check_testing::OneLayer;

// A finding as the table expects it: its code and layer (0: the data set).
struct Expected {
  std::string code;
  int layer = 0;
  bool operator==(const Expected&) const = default;
};

std::vector<Expected> found(const std::vector<Diagnostic>& findings, Severity severity) {
  std::vector<Expected> codes;
  for (const Diagnostic& f : findings) {
    if (f.severity == severity) codes.push_back({f.code, f.layer});
  }
  return codes;
}

std::string shown(const std::vector<Expected>& codes) {
  std::string text;
  for (const Expected& e : codes) text += " " + e.code + "@" + std::to_string(e.layer);
  return text.empty() ? " none" : text;
}

// The base deck and its changes; the base is clean: Courant numbers below 2
// at cell 2 (RI(2) DTAU = 0.4 x 1.79), whole steps, CINJ 100, a soak of 40
// days against a flow time of 1.8, a production of four injection times and
// a front near cell 25.
OneLayer with(void (*change)(OneLayer&)) {
  OneLayer v;
  change(v);
  return v;
}

// Two layers of a deck of long chase: the inner edge of layer 1's band is
// clean at the start of production, with the band outside it, so that
// production leaves the band after its first step; layer 2 is produced as
// usual and gives the data set's BETA.
constexpr const char* kStrandedDeck =
    "1.5 1000 2000 0.002\n"
    "0.65002 3.0 100 1.998\n"
    "0.647 178\n"
    "1 0\n"
    "1 10 0.25 0.25 0.2 0.01\n"
    "0.5 0.5 0\n"
    "2 10 0.25 0.3 0.2 0.01\n"
    "0.5 0.5 1\n";

struct DeckCase {
  int line;
  const char* what;
  std::string deck;
  std::vector<Expected> warnings;
  std::vector<Expected> notes;
};

std::vector<DeckCase> deck_cases() {
  const std::vector<Expected> rate_note{{"reaction-rate", 1}};
  return {
      {__LINE__, "clean", deck(OneLayer{}), {}, rate_note},
      {__LINE__,
       "DT 0.05: B's Courant number 3.57 at cell 2",
       deck(with([](OneLayer& v) { v.DT = 0.05; })),
       {{"negative-weight", 1}},
       rate_note},
      {__LINE__,
       "CINJ 0.001: the floor is 1.0E-4 of it",
       deck(with([](OneLayer& v) { v.CINJ = 0.001; })),
       {{"small-cinj", 0}},
       rate_note},
      {__LINE__,
       "TINJ / DT = 10.5",
       deck(with([](OneLayer& v) { v.TINJ = 0.21; })),
       {{"partial-step", 0}},
       rate_note},
      {__LINE__,
       "TINJ / DT = 9 whose ninth end time passes TINJ in single precision",
       deck(with([](OneLayer& v) {
         v.DT = 0.025;
         v.TINJ = 0.225;
       })),
       {{"partial-step", 0}},
       rate_note},
      {__LINE__,
       "a slug as long as the injection, which a soak cannot mend",
       deck(with([](OneLayer& v) { v.TINJ = 1.0; })),
       {{"partial-step", 0}, {"short-soak", 1}},
       rate_note},
      {__LINE__,
       "a soak of 5 days",
       deck(with([](OneLayer& v) { v.TSOAK = 5; })),
       {{"short-soak", 1}},
       rate_note},
      {__LINE__,
       "a production of 1.3 injection times",
       deck(with([](OneLayer& v) { v.TPROD = 1.3; })),
       {{"short-production", 0}},
       rate_note},
      {__LINE__,
       "XLMIX 0.035 ft beside a well of 5 ft",
       deck(with([](OneLayer& v) {
         v.RW = 5;
         v.DT = 0.005;
         v.XLMIX = 0.035;
       })),
       {{"front-near-edge", 1}},
       rate_note},
      {__LINE__,
       "a clean cell inside layer 1's band at the start of production",
       kStrandedDeck,
       {{"stranded-tracer", 1}},
       rate_note},
      {__LINE__,
       "TPROD / DT = 1250",
       deck(with([](OneLayer& v) { v.TPROD = 25; })),
       {{"storage-refused", 0}},
       {}},
      {__LINE__,
       "RATEK 0: a conservative tracer",
       deck(with([](OneLayer& v) { v.RATEK = 0; })),
       {},
       {{"no-beta", 0}}},
  };
}

TEST(CheckDecks, EachDeckGivesExactlyItsFindings) {
  for (const DeckCase& c : deck_cases()) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line << ": " << c.what);
    const CheckOutcome outcome = check_text(c.deck);
    ASSERT_FALSE(outcome.failure) << *outcome.failure;
    ASSERT_EQ(outcome.data_sets.size(), 1u);
    std::vector<Diagnostic> findings = outcome.data_sets[0].findings;
    if (outcome.reaction_note) findings.push_back(*outcome.reaction_note);
    EXPECT_EQ(found(findings, Severity::kWarning), c.warnings)
        << "found" << shown(found(findings, Severity::kWarning));
    EXPECT_EQ(found(findings, Severity::kNote), c.notes)
        << "found" << shown(found(findings, Severity::kNote));
    EXPECT_EQ(outcome.warnings, c.warnings.size());
    for (const Diagnostic& f : findings) {
      EXPECT_FALSE(f.message.empty());
      EXPECT_EQ(f.advice.empty(), f.severity == Severity::kNote) << f.code;
    }
  }
}

// The figure of a finding by its name.
double figure_of(const CheckOutcome& outcome, const std::string& code, const std::string& name) {
  for (const Diagnostic& f : outcome.data_sets.at(0).findings) {
    if (f.code != code) continue;
    for (const Figure& figure : f.figures) {
      if (figure.name == name) return figure.value;
    }
  }
  ADD_FAILURE() << "no figure " << name << " of " << code;
  return 0;
}

// FLUX = 100 x 5.614583 / (0.8 x 10 x 0.25 x 6.283185) = 44.67943 ft2/day;
// DTAU = 0.05 x FLUX / 0.5^2 = 8.935887; RI(2) = 1 / (1.5 + 0.5 / 0.5) =
// 0.4; B's Courant number 3.574355, A's (with ALPHA = 0.1 x 0.25 / FLUX)
// (0.4 + 5.595E-4) x 8.935887 / 2 = 1.789677; TB(2) = (2 - 3.574355) /
// (2 + 3.574355) = -0.2824282; every weight turns positive below DT =
// 0.05 x 2 / 3.574355 = 0.02797708. Single precision leaves them within
// 1.0E-6.
TEST(CheckDecks, TheNegativeWeightsFigures) {
  const CheckOutcome outcome = check_text(deck(with([](OneLayer& v) { v.DT = 0.05; })));
  EXPECT_NEAR(figure_of(outcome, "negative-weight", "courant_B"), 3.574355, 1e-6);
  EXPECT_NEAR(figure_of(outcome, "negative-weight", "courant_A"), 1.789677, 1e-6);
  EXPECT_NEAR(figure_of(outcome, "negative-weight", "DT_limit"), 0.02797708, 1e-8);
  EXPECT_NEAR(figure_of(outcome, "negative-weight", "least_weight_injection"), -0.2824282, 1e-6);
  // The balance is measured: the scheme creates tracer, but little.
  const double excess = figure_of(outcome, "negative-weight", "balance_excess");
  EXPECT_GT(excess, 0);
  EXPECT_LT(excess, 1e-2);
}

TEST(CheckDecks, TheFiguresOfTheDeckValues) {
  const CheckOutcome small = check_text(deck(with([](OneLayer& v) { v.CINJ = 0.001; })));
  EXPECT_NEAR(figure_of(small, "small-cinj", "floor_share"), 1e-4, 1e-10);
  // The floors remove tracer at the band's edges: the balance falls short.
  EXPECT_GT(figure_of(small, "small-cinj", "balance_deficit"), 0);

  // 0.21 / 0.02 = 10.5 steps asked, 10 run: the slug carries 10 / 10.5 of it.
  const CheckOutcome partial = check_text(deck(with([](OneLayer& v) { v.TINJ = 0.21; })));
  EXPECT_NEAR(figure_of(partial, "partial-step", "TINJ_over_DT"), 10.5, 1e-5);
  EXPECT_EQ(figure_of(partial, "partial-step", "TINJ_steps"), 10);
  EXPECT_NEAR(figure_of(partial, "partial-step", "injected_amount") /
                  figure_of(partial, "partial-step", "asked_amount"),
              10 / 10.5, 1e-6);

  // The ninth end time, 9 x 0.025 in single precision, passes TINJ = 0.225:
  // 8 steps of slug.
  const CheckOutcome edge = check_text(deck(with([](OneLayer& v) {
    v.DT = 0.025;
    v.TINJ = 0.225;
  })));
  EXPECT_EQ(figure_of(edge, "partial-step", "TINJ_steps"), 8);

  // A slug to the end of the injection: its first step carries half.
  const CheckOutcome whole = check_text(deck(with([](OneLayer& v) { v.TINJ = 1.0; })));
  EXPECT_EQ(figure_of(whole, "partial-step", "TINJ_steps"), 49.5);

  const CheckOutcome refused = check_text(deck(with([](OneLayer& v) { v.TPROD = 25; })));
  EXPECT_NEAR(figure_of(refused, "storage-refused", "TPROD_over_DT"), 1250, 1e-3);
}

// The finding of a code, by its code.
const Diagnostic& finding_of(const CheckOutcome& outcome, const std::string& code) {
  for (const Diagnostic& f : outcome.data_sets.at(0).findings) {
    if (f.code == code) return f;
  }
  ADD_FAILURE() << "no " << code;
  static const Diagnostic none{};
  return none;
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(CheckDecks, TheMessagesSayWhatTheFiguresMean) {
  // 0.01 as a real is 0.00999999977648258, so TPROD / DT = 10 / that =
  // 1000.0000223517 is refused; the next real above 0.01, 0.0100000007, is
  // the least DT that runs, and "0.010000001" reads back as it.
  const CheckOutcome refused = check_text(deck(with([](OneLayer& v) {
    v.DT = 0.01;
    v.TPROD = 10;
  })));
  const Diagnostic& storage = finding_of(refused, "storage-refused");
  EXPECT_TRUE(has(storage.message, "TPROD / DT = 1000.00002 exceeds the 1000 steps"))
      << storage.message;
  EXPECT_TRUE(has(storage.advice, "a DT of at least 0.010000001 days")) << storage.advice;

  // A slug as long as the injection hydrolyses all the way in: no soak
  // mends its bias, and the finding says so in its message.
  const CheckOutcome whole = check_text(deck(with([](OneLayer& v) { v.TINJ = 1.0; })));
  const Diagnostic& soak = finding_of(whole, "short-soak");
  EXPECT_TRUE(has(soak.message, "no soak, however long, brings the SOR within 0.01"))
      << soak.message;
  EXPECT_TRUE(soak.advice.starts_with("a shorter slug or faster flow")) << soak.advice;

  // At CINJ = 0.01 the concentration floors take more than the overshoot
  // makes: no gain is measured, and the finding says so, not "0 % above".
  const CheckOutcome floors = check_text(deck(with([](OneLayer& v) {
    v.DT = 0.03;
    v.CINJ = 0.01;
  })));
  const Diagnostic& weights = finding_of(floors, "negative-weight");
  EXPECT_TRUE(has(weights.message,
                  "; measured: no gain, the material balance stayed at or "
                  "below the injected amount"))
      << weights.message;
  EXPECT_LE(figure_of(floors, "negative-weight", "balance_excess"), 0);

  // A slug shorter than a step injects nothing: its partial step says so,
  // and there is no soak to call short.
  const CheckOutcome none = check_text(deck(with([](OneLayer& v) {
    v.TINJ = 0.01;
    v.TSOAK = 5;
  })));
  std::vector<std::string> codes;
  for (const Diagnostic& f : none.data_sets.at(0).findings) codes.push_back(f.code);
  EXPECT_NE(std::find(codes.begin(), codes.end(), "partial-step"), codes.end());
  EXPECT_EQ(std::find(codes.begin(), codes.end(), "short-soak"), codes.end());
}

// The change with XLMIX is the dispersion's effect on the moment BETA (the
// mixing length is the dispersion), the change with DT the numerical error:
// reported apart, under those names.
TEST(CheckDecks, TheConvergenceTellsTheDispersionFromTheNumericalError) {
  const CheckOutcome outcome = check_text(deck(OneLayer{}), true);
  std::ostringstream text;
  write_check_text(text, outcome);
  const Convergence& c = *outcome.data_sets.at(0).convergence;
  ASSERT_TRUE(c.calculated.dt.error && c.calculated.xlmix.error);
  EXPECT_TRUE(has(text.str(), "numerical error of the deck's BETA (the DT part): calculated " +
                                  significant_text(*c.calculated.dt.error, 3)))
      << text.str();
  EXPECT_TRUE(has(text.str(),
                  "the dispersion's effect on the moment BETA (the XLMIX part, against the "
                  "dispersion-free limit): calculated " +
                      significant_text(*c.calculated.xlmix.error, 3)))
      << text.str();
  EXPECT_FALSE(has(text.str(), "discretisation error")) << text.str();
}

TEST(CheckDecks, TheFiguresOfTheResponse) {
  const CheckOutcome soak = check_text(deck(with([](OneLayer& v) { v.TSOAK = 5; })));
  EXPECT_LT(figure_of(soak, "short-soak", "sor_bias"), -kSorBiasLimit);
  // s = (1 - 0.2 / 2) x (1 + 100 / 100) = 1.8 days.
  EXPECT_NEAR(figure_of(soak, "short-soak", "flow_time"), 1.8, 1e-6);
  // The base deck's 40 days keep it: the soak needed lies between.
  const double needed = figure_of(soak, "short-soak", "soak_needed");
  EXPECT_GT(needed, 5);
  EXPECT_LT(needed, 40);

  const CheckOutcome production = check_text(deck(with([](OneLayer& v) { v.TPROD = 1.3; })));
  EXPECT_GT(figure_of(production, "short-production", "tail_share_A"), kTailShareLimit);

  const CheckOutcome note = check_text(deck(OneLayer{}));
  ASSERT_TRUE(note.reaction_note);
  // 0.1 / (1 + 4 x 0.2 / 0.8).
  for (const Figure& f : note.reaction_note->figures) {
    if (f.name == "total_rate") {
      EXPECT_NEAR(f.value, 0.05, 1e-9);
    }
  }
}

// The report of a deck as the console program writes it.
std::string report_of(const std::string& text) {
  std::istringstream in(text);
  DeckReader reader(in, "deck.dat");
  StringReportOutput output;
  Report report(output);
  auto state = std::make_unique<RunState>();
  RunObserver observer;
  run_deck(*state, reader, report, observer);
  return output.text();
}

// The report shows what the check says, for those who look: the front cell
// in R11, and layer 1 ending by depletion after a single recorded step
// (NPRINT = 1 prints each) while its band reached cell 174.
TEST(CheckDecks, TheReportBearsOutTheFrontAndTheStrandedBand) {
  const CheckOutcome front = check_text(deck(with([](OneLayer& v) {
    v.RW = 5;
    v.DT = 0.005;
    v.XLMIX = 0.035;
  })));
  const double cell = figure_of(front, "front-near-edge", "front_cell");
  const std::string front_report = report_of(deck(with([](OneLayer& v) {
    v.RW = 5;
    v.DT = 0.005;
    v.XLMIX = 0.035;
  })));
  EXPECT_NE(front_report.find("TRACER OUT TO CELL NUMBER  " + std::to_string(int(cell))),
            std::string::npos);

  const CheckOutcome stranded = check_text(kStrandedDeck);
  EXPECT_NEAR(figure_of(stranded, "stranded-tracer", "stranded_share"), 1, 1e-3);
  EXPECT_EQ(figure_of(stranded, "stranded-tracer", "stranded_step"), 1);
  const std::string report = report_of(kStrandedDeck);
  const std::size_t first = report.find("LAYER  NUMBER");
  ASSERT_NE(first, std::string::npos);
  const std::string layer1 = report.substr(0, report.find("LAYER  NUMBER", first + 1));
  EXPECT_NE(layer1.find("TRACER OUT TO CELL NUMBER  174"), std::string::npos);
  EXPECT_NE(layer1.find("END BECAUSE TRACER ALL OUT"), std::string::npos);
}

}  // namespace
}  // namespace swctt
