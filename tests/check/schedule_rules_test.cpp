// The findings of a test as its schedule runs it, each rule worked out by
// hand on a tiny schedule: one layer 10 ft thick, porosity 0.25, a well of
// 0.25 ft, so that 500 bbl reach R = sqrt(0.0625 + 500 x 5.614583 /
// (pi x 10 x 0.25 x (1 - SOR))) ft.
#include "check/schedule_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "field/field_test.h"
#include "support/field_decks.h"

namespace swctt {
namespace {

constexpr double kPi = 3.141592653589793;

// The radius (ft) 500 bbl reach in the tiny layer at SOR.
double radius_of_500_bbl(double SOR) {
  return std::sqrt(0.0625 + 500 * 5.614583333333333 / (kPi * 10 * 0.25 * (1 - SOR)));
}

std::vector<Diagnostic> findings_of(const DeckValues& deck, const std::string& yaml) {
  const Schedule schedule = parse_schedule(yaml, "t.yaml");
  FieldSettings settings;
  settings.production_step = 0.01;
  const FieldResult run = run_field_model(deck, schedule, settings);
  return schedule_findings(1, deck, schedule, run);
}

std::optional<Diagnostic> with_code(const std::vector<Diagnostic>& findings,
                                    const std::string& code) {
  for (const Diagnostic& f : findings) {
    if (f.code == code) return f;
  }
  return std::nullopt;
}

double figure_of(const Diagnostic& f, const std::string& name) {
  for (const Figure& figure : f.figures) {
    if (figure.name == name) return figure.value;
  }
  ADD_FAILURE() << f.code << " has no figure " << name;
  return std::nan("");
}

struct Case {
  const char* what;
  DeckValues deck;
  std::string schedule;
  const char* code;
  std::optional<Severity> expected;  // none: the finding must not hold
  std::vector<std::pair<const char*, double>> figures;
  double tolerance = 0;  // relative
};

void run_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + "\n" + c.schedule);
    const std::vector<Diagnostic> findings = findings_of(c.deck, c.schedule);
    const std::optional<Diagnostic> f = with_code(findings, c.code);
    if (!c.expected) {
      EXPECT_FALSE(f) << f->message;
      continue;
    }
    ASSERT_TRUE(f) << c.code << " does not hold";
    EXPECT_EQ(f->severity, *c.expected);
    EXPECT_EQ(f->data_set, 1);
    for (const auto& [name, value] : c.figures) {
      EXPECT_NEAR(figure_of(*f, name), value, c.tolerance * std::abs(value)) << name;
    }
  }
}

// A conservative tracer (PARTK 0, RATEK 0) and the ester of BETA 1 (PARTK
// 4, SOR 0.2).
const DeckValues kConservative = test::one_layer(0, 0, 0);

TEST(ScheduleRules, ShortProduction) {
  // The slug goes in first and the chase water after it: producing 250 bbl
  // brings back only the chase water, so (with a spread of a quarter of the
  // volume) far less than 90 % of C; producing 2000 bbl brings back all.
  const std::string slug =
      "periods:\n  - {days: 0.5, rate: 500, tracers: [A, C]}\n  - {days: 0.5, rate: 500}\n"
      "  - {days: 1, rate: 0}\n";
  run_cases({
      {"250 bbl of 500",
       kConservative,
       slug + "  - {days: 0.5, rate: -500}\n",
       "short-production",
       Severity::kWarning,
       {},
       0},
      {"2000 bbl of 500",
       kConservative,
       slug + "  - {days: 4, rate: -500}\n",
       "short-production",
       std::nullopt,
       {},
       0},
  });
  const std::vector<Diagnostic> cut =
      findings_of(kConservative, slug + "  - {days: 0.5, rate: -500}\n");
  EXPECT_LT(figure_of(*with_code(cut, "short-production"), "recovered_cover_tracer"), 0.5);
}

TEST(ScheduleRules, NoBetaAndTheCoverTracer) {
  const std::string test_of_C =
      "  - {days: 0.5, rate: 500}\n  - {days: 1, rate: 0}\n  - {days: 3, rate: -500}\n";
  const DeckValues ester = test::one_layer(4, 0.2f, 0.1f);
  run_cases({
      {"no period carries A",
       ester,
       "periods:\n  - {days: 0.5, rate: 500, tracers: [C]}\n" + test_of_C,
       "no-beta",
       Severity::kWarning,
       {},
       0},
      {"A with no reaction: no B, a conservative tracer",
       kConservative,
       "periods:\n  - {days: 0.5, rate: 500, tracers: [A]}\n" + test_of_C,
       "no-beta",
       Severity::kNote,
       {},
       0},
      {"A reacting",
       ester,
       "periods:\n  - {days: 0.5, rate: 500, tracers: [A]}\n" + test_of_C,
       "no-beta",
       std::nullopt,
       {},
       0},
      {"C carried at 0",
       ester,
       "cover_concentration: 0\nperiods:\n  - {days: 0.5, rate: 500, tracers: [A, C]}\n" +
           test_of_C,
       "cover-tracer",
       Severity::kWarning,
       {{"cover_concentration", 0}}},
      {"a cover concentration, no C carried",
       ester,
       "cover_concentration: 25\nperiods:\n  - {days: 0.5, rate: 500, tracers: [A]}\n" + test_of_C,
       "cover-tracer",
       Severity::kNote,
       {{"cover_concentration", 25}},
       0},
      {"C carried at 25",
       ester,
       "cover_concentration: 25\nperiods:\n  - {days: 0.5, rate: 500, tracers: [A, C]}\n" +
           test_of_C,
       "cover-tracer",
       std::nullopt,
       {},
       0},
  });
}

TEST(ScheduleRules, ShutInShortOrLongForRatek) {
  // A thin slug (1e-5 day at 100 bbl/day) pushed out by 100 bbl in a day,
  // BETA 1 (PARTK 4, SOR 0.2), produced at 100 bbl/day: without dispersion
  // A comes back at 100 bbl, and B made in the chase at 75 on average, in
  // the shut-in of T days at 50, while producing at 75 over the day A
  // takes; the calculated BETA is 100 / ((50 T + 150) / (T + 2)) - 1 (RATEK
  // small). The SOR within 0.01 of 0.2, BETA_c = 4 x 0.19 / 0.81, takes
  // T = (150 - 2 B) / (B - 50), B = 100 / (1 + BETA_c).
  const auto thin = [](double shut_in) {
    return "periods:\n  - {days: 1e-5, rate: 100, tracers: [A]}\n  - {days: 1, rate: 100}\n"
           "  - {days: " +
           std::to_string(shut_in) + ", rate: 0}\n  - {days: 3, rate: -100}\n";
  };
  const auto calculated = [](double T) { return 100 / ((50 * T + 150) / (T + 2)) - 1; };
  const double wanted = 4 * 0.19 / 0.81, B = 100 / (1 + wanted);
  const DeckValues slow = test::one_layer(4, 0.2f, 1e-4f);
  // RATEK 1 /day, BETA 1: the ester decays at 0.5 /day, so after the day of
  // chase and a shut-in of T days e^(-(1 + T)/2) of it is left; a tenth is
  // left after a shut-in of 2 ln 10 - 1 = 3.605 days.
  const DeckValues fast = test::one_layer(4, 0.2f, 1.0f);
  run_cases({
      {"a shut-in of 2 days",
       slow,
       thin(2),
       "short-soak",
       Severity::kWarning,
       {{"predicted_beta", calculated(2)},
        {"predicted_sor", calculated(2) / (4 + calculated(2))},
        {"shut_in", 2},
        {"shut_in_needed", (150 - 2 * B) / (B - 50)}},
       2e-3},
      {"a shut-in of 40 days", slow, thin(40), "short-soak", std::nullopt, {}, 0},
      {"5 days at 1 /day",
       fast,
       thin(5),
       "long-soak",
       Severity::kWarning,
       {{"ester_left", std::exp(-3)}, {"total_rate", 0.5}},
       1e-4},
      {"3 days at 1 /day", fast, thin(3), "long-soak", std::nullopt, {}, 0},
      {"5 days at a slow rate", slow, thin(5), "long-soak", std::nullopt, {}, 0},
  });
  const std::vector<Diagnostic> five = findings_of(fast, thin(5));
  EXPECT_NE(with_code(five, "long-soak")->advice.find("at most 3.605 days"), std::string::npos)
      << with_code(five, "long-soak")->advice;
}

TEST(ScheduleRules, SlugAndBankAgainstTheDispersivity) {
  // 500 bbl injected; the bank's spread at its return is sqrt(16/3 alpha / R).
  const double R = radius_of_500_bbl(0);
  const auto test_with = [](double slug_days, double dispersivity) {
    const double before = 0.5 - slug_days;
    return "dispersivity: " + std::to_string(dispersivity) +
           "\nperiods:\n  - {days: " + std::to_string(before) +
           ", rate: 500}\n  - {days: " + std::to_string(slug_days) +
           ", rate: 500, tracers: [A, C]}\n  - {days: 0.5, rate: 500}\n"
           "  - {days: 1, rate: 0}\n  - {days: 4, rate: -500}\n";
  };
  const double spread = std::sqrt(16.0 / 3 * 0.25 / R);  // 0.266
  run_cases({
      {"a slug of 5 % against a spread of 27 %",
       kConservative,
       test_with(0.05, 0.25),
       "thin-slug",
       Severity::kWarning,
       {{"slug_share", 0.05 / 1.0}, {"spread", spread}, {"radius", R}},
       1e-9},
      {"a slug of 40 %", kConservative, test_with(0.4, 0.25), "thin-slug", std::nullopt, {}, 0},
      {"3 ft against R = 18.9 ft",
       kConservative,
       test_with(0.4, 3),
       "dispersive-bank",
       Severity::kWarning,
       {{"dispersivity", 3}, {"radius", R}},
       1e-9},
      {"1 ft: a twentieth of R",
       kConservative,
       test_with(0.4, 1),
       "dispersive-bank",
       std::nullopt,
       {},
       0},
  });
  // Both tracers' slugs are too thin, each said.
  const std::vector<Diagnostic> both = findings_of(kConservative, test_with(0.05, 0.25));
  int thin = 0;
  for (const Diagnostic& f : both) thin += f.code == "thin-slug";
  EXPECT_EQ(thin, 2);
}

TEST(ScheduleRules, DriftReach) {
  // The water's bank of 500 bbl reaches R = 18.9 ft; a drift of 3 ft/day for
  // 5 days carries it 15 ft (79 %, beyond a third), 0.5 ft/day 2.5 ft (13 %).
  const auto drifting = [](double drift) {
    return "periods:\n  - {days: 0.5, rate: 500, tracers: [A, C]}\n  - {days: 0.5, rate: 500}\n"
           "  - {days: 5, rate: 0, drift: " +
           std::to_string(drift) + "}\n  - {days: 4, rate: -500}\n";
  };
  run_cases({
      {"3 ft/day", kConservative, drifting(3), "drift-reach", Severity::kWarning, {}, 0},
      {"0.5 ft/day", kConservative, drifting(0.5), "drift-reach", std::nullopt, {}, 0},
  });
}

TEST(ScheduleRules, TracerLostPastTheGrid) {
  // A run's balances made by hand: 2 % of C past the grid is noted, 0.5 % not.
  const DeckValues deck = kConservative;
  const Schedule schedule = parse_schedule(
      "periods:\n  - {days: 0.5, rate: 500, tracers: [A, C]}\n  - {days: 4, rate: -500}\n",
      "t.yaml");
  for (const auto& [outer, noted] : {std::pair{2.0, true}, std::pair{0.5, false}}) {
    FieldResult run;
    run.calculated_beta = 0.5;
    FieldLayerResult layer;
    FieldBalance b;
    b.injected_A = b.injected_C = 100;
    b.produced_A = b.produced_C = 100 - outer;
    b.outer_C = outer;
    layer.balances.push_back(b);
    run.layers.push_back(layer);
    const std::optional<Diagnostic> f =
        with_code(schedule_findings(1, deck, schedule, run), "lost-tracer");
    ASSERT_EQ(f.has_value(), noted) << outer;
    if (noted) {
      EXPECT_EQ(f->severity, Severity::kNote);
      EXPECT_EQ(f->layer, 1);
      EXPECT_DOUBLE_EQ(figure_of(*f, "lost_C"), outer / 100);
    }
  }
}

}  // namespace
}  // namespace swctt
