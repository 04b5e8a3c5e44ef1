/*
 * Checks one data set's scheduled test and collects findings, each with a message and the advice
 * and figures that go with it. schedule_findings bundles the deck, the schedule and the field
 * model's run into a ScheduledTest, runs the rules for the whole data set, then those for each
 * layer. A rule adds nothing to the shared list when its condition does not hold. The soak rules
 * put the layer's periods through the dispersion-free relation, while the slug and bank rules
 * compare the layer's dispersivity with the radius its water reaches.
 */
#include "check/schedule_rules.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "check/diagnostics.h"
#include "check/plug_flow.h"
#include "check/rule_support.h"
#include "cli/field_outputs.h"

namespace swctt {

namespace {

using check_rules::figure;
using check_rules::least_holding;
using check_rules::percent;
using check_rules::sor_of;
using Findings = std::vector<Diagnostic>;

// What a data set's rules share: its values, its schedule and its run.
struct ScheduledTest {
  int data_set;
  // This and the next two are references, so a ScheduledTest must not outlive the arguments of
  // schedule_findings.
  const DeckValues& deck;
  const Schedule& schedule;
  const FieldResult& run;
};

Diagnostic finding(const ScheduledTest& t, std::optional<std::size_t> layer, std::string code,
                   Severity severity, std::string message, std::string advice,
                   std::vector<Figure> figures = {}) {
  Diagnostic f;
  f.code = std::move(code);
  f.severity = severity;
  f.data_set = t.data_set;
  if (layer) {
    f.layer = static_cast<std::int32_t>(*layer + 1);
    f.LAYER = t.deck.layers[*layer].LAYER;
  }
  f.message = std::move(message);
  f.advice = std::move(advice);
  f.figures = std::move(figures);
  return f;
}

bool carries(const SchedulePeriod& p, bool ester) { return ester ? p.carries_A : p.carries_C; }

// The water injected before production (bbl), and of it the part that
// carries the tracer (the ester, or the cover tracer).
struct SlugVolumes {
  double injected = 0, slug = 0;
};
SlugVolumes slug_volumes(const Schedule& schedule, bool ester) {
  SlugVolumes v;
  // Only periods before production_start() count. At 100 bbl/day, 1 day with the tracer and 3 days
  // without give injected 400 and slug 100.
  for (std::size_t k = 0; k < schedule.production_start(); ++k) {
    const SchedulePeriod& p = schedule.periods[k];
    if (!(p.rate > 0)) continue;
    v.injected += p.rate * p.days;
    if (carries(p, ester)) v.slug += p.rate * p.days;
  }
  return v;
}

// The layer's periods for the dispersion-free relation: FFLOW shares the
// injection, FPROD the production.
std::vector<PlugFlowPeriod> layer_periods(const Schedule& schedule, const LayerInputs& layer) {
  std::vector<PlugFlowPeriod> periods;
  for (const SchedulePeriod& p : schedule.periods) {
    // A rate of 0 takes the FPROD branch and stays 0; a producing rate keeps its negative sign, by
    // which the relation tells it from injection. With FFLOW 0.4, 500 bbl/day becomes 200.
    periods.push_back({p.days, p.rate * (p.rate > 0 ? layer.FFLOW : layer.FPROD), p.carries_A});
  }
  return periods;
}

// The shut-in days between the end of the last slug period and production.
double shut_in_days(const Schedule& schedule) {
  double days = 0;
  for (std::size_t k = 0; k < schedule.production_start(); ++k) {
    const SchedulePeriod& p = schedule.periods[k];
    // Starting again at each slug period drops the shut-ins between the parts of a split slug.
    // Slug, 1 day shut in, push, 2 days shut in gives 3: the days of the push are not counted.
    if (p.carries_A) days = 0;
    if (p.rate == 0) days += p.days;
  }
  return days;
}

void check_no_beta(const ScheduledTest& t, Findings& out) {
  if (t.run.calculated_beta) return;
  const bool ester = std::any_of(t.schedule.periods.begin(), t.schedule.periods.end(),
                                 [](const SchedulePeriod& p) { return p.carries_A; });
  if (!ester) {
    out.push_back(finding(t, std::nullopt, "no-beta", Severity::kWarning,
                          "no BETA: no period of the schedule carries the ester A",
                          "list A among the tracers of the slug's period: tracers: [A, C]"));
    return;
  }
  // With RATEK = 0 everywhere a missing BETA is expected, so it is a note without advice; one
  // reacting layer is enough to make it a warning.
  const bool conservative = std::all_of(t.deck.layers.begin(), t.deck.layers.end(),
                                        [](const LayerInputs& l) { return l.RATEK == 0; });
  out.push_back(finding(
      t, std::nullopt, "no-beta", conservative ? Severity::kNote : Severity::kWarning,
      conservative ? "no BETA: RATEK = 0 in every layer, a conservative tracer: no B is formed"
                   : "no BETA: the produced response holds no A or no B",
      conservative ? "" : "check the production periods of the schedule and RATEK"));
}

void check_short_production(const ScheduledTest& t, Findings& out) {
  const Recovered r = recovered(t.run);
  std::vector<std::string> parts;
  std::vector<Figure> figures;
  // recovered() gives 0 for a tracer that was not injected; the flag keeps that 0 from being read
  // as a total loss.
  if (r.ester_injected && r.ester < kFieldRecoveryWarned) {
    parts.push_back(percent(r.ester) + " of the injected ester (as A or B)");
    figures.push_back({"recovered_ester", r.ester});
  }
  if (r.C_injected && r.C < kFieldRecoveryWarned) {
    parts.push_back(percent(r.C) + " of the injected cover tracer");
    figures.push_back({"recovered_cover_tracer", r.C});
  }
  if (parts.empty()) return;
  double produced = 0, days = 0;
  for (std::size_t k = t.schedule.production_start(); k < t.schedule.periods.size(); ++k) {
    const SchedulePeriod& p = t.schedule.periods[k];
    // Producing rates are negative, so subtracting gives a positive volume. The days also include
    // stops after production has begun, so they are the length of the whole stage, not the flowing
    // time.
    if (p.rate < 0) produced -= p.rate * p.days;
    days += p.days;
  }
  const SlugVolumes v = slug_volumes(t.schedule, true);
  out.push_back(finding(t, std::nullopt, "short-production", Severity::kWarning,
                        "the production brings back " + parts.front() +
                            (parts.size() > 1 ? " and " + parts.back() : std::string()) +
                            " (under " + percent(kFieldRecoveryWarned) +
                            "): the continued BETA rests on a long extrapolated tail",
                        "produce longer: the schedule's production periods take " + figure(days) +
                            " days and produce " + figure(produced) + " bbl against the " +
                            figure(v.injected) + " bbl injected",
                        figures));
}

void check_cover_tracer(const ScheduledTest& t, Findings& out) {
  const bool carried = std::any_of(t.schedule.periods.begin(), t.schedule.periods.end(),
                                   [](const SchedulePeriod& p) { return p.carries_C; });
  const std::optional<double>& given = t.schedule.cover_concentration;
  // A concentration left out is no fault here, as CINJ then takes its place; only a given one of 0
  // or below is warned of.
  if (carried && given && !(*given > 0)) {
    out.push_back(finding(
        t, std::nullopt, "cover-tracer", Severity::kWarning,
        "periods carry the cover tracer C at a cover_concentration of " + figure(*given) +
            ": no cover tracer goes in, and its response is 0",
        "the cover tracer's injected concentration (cover_concentration; left out, CINJ = " +
            figure(t.deck.data_set.CINJ) + ")",
        {{"cover_concentration", *given}}));
  } else if (!carried && given) {
    out.push_back(finding(t, std::nullopt, "cover-tracer", Severity::kNote,
                          "cover_concentration is " + figure(*given) +
                              ", but no period carries the cover tracer C: it is not used",
                          "list C among the tracers of the periods that carried it",
                          {{"cover_concentration", *given}}));
  }
}

void check_drift_reach(const ScheduledTest& t, Findings& out) {
  if (!t.schedule.has_drift) return;
  if (const std::optional<std::string> w = drift_reach_warning(t.deck, t.schedule)) {
    out.push_back(finding(t, std::nullopt, "drift-reach", Severity::kWarning, *w,
                          "free DRIFT in the fit and read its interval; a shorter shut-in "
                          "lets the drift carry the bank less far"));
  }
}

// The SOR bias of the dispersion-free relation when the shut-in before
// production is longer by `extra` days.
double longer_shut_in_bias(const ScheduledTest& t, std::size_t i, double extra) {
  const LayerInputs& layer = t.deck.layers[i];
  std::vector<PlugFlowPeriod> periods = layer_periods(t.schedule, layer);
  const std::size_t production = t.schedule.production_start();
  // The extra shut-in goes in just ahead of production and behind all the injection, so it
  // lengthens the time every part of the slug spends in the ground and changes no volume.
  periods.insert(periods.begin() + static_cast<std::ptrdiff_t>(production), {extra, 0, false});
  const double beta = scheduled_plug_flow_beta(periods, layer.RATEK, t.run.layers[i].BETA);
  return sor_of(beta, t.deck.data_set.PARTK) - static_cast<double>(layer.SOR);
}

void check_short_soak(const ScheduledTest& t, std::size_t i, Findings& out) {
  const LayerInputs& layer = t.deck.layers[i];
  const double BETA = t.run.layers[i].BETA;
  // Both must be positive: with RATEK = 0 no B forms, and with BETA = 0 there is no SOR to read
  // too low.
  if (!(layer.RATEK > 0) || !(BETA > 0)) return;
  const double beta = scheduled_plug_flow_beta(layer_periods(t.schedule, layer), layer.RATEK, BETA);
  if (!std::isfinite(beta)) return;
  const double PARTK = t.deck.data_set.PARTK;
  const double sor = sor_of(beta, PARTK), bias = sor - static_cast<double>(layer.SOR);
  // Only a SOR that reads too low is warned of; one that reads high ends the rule here.
  if (!(bias < -kSorBiasLimit)) return;
  // T is also the first upper end of the search below, raised to at least 1 because doubling 0
  // would never move it. The lower end, 0 extra days, stands for the schedule as run, which has
  // just failed the limit. A NaN bias compares false and so counts as not enough.
  const double T = shut_in_days(t.schedule);
  // The extra shut-in that brings the bias within the limit, if any does.
  const double extra =
      least_holding([&](double days) { return longer_shut_in_bias(t, i, days) >= -kSorBiasLimit; },
                    0, std::max(1.0, T));
  std::string advice;
  std::vector<Figure> figures{
      {"predicted_beta", beta}, {"predicted_sor", sor}, {"sor_bias", bias}, {"shut_in", T}};
  // NaN means the search passed its bound of 1e6 days without meeting the limit; the advice then
  // turns to the slug and the flow, and no shut_in_needed figure is given.
  if (std::isfinite(extra)) {
    advice = "a shut-in of at least " + figure(T + extra) +
             " days before production keeps the SOR within 0.01";
    figures.push_back({"shut_in_needed", T + extra});
  } else {
    advice = "no shut-in, however long, does for this slug and rate: a shorter slug or faster flow";
  }
  advice += "; or fit the SOR (swctt fit --schedule), whose model holds the hydrolysis in flow";
  std::string message = "the shut-in (" + figure(T) +
                        " days before production) is short for RATEK = " + figure(layer.RATEK) +
                        ": the ester hydrolyses while it flows too, and without dispersion the "
                        "calculated BETA would be " +
                        figure(beta) + " against the layer's " + figure(BETA) + ", SOR " +
                        figure(sor) + " against " + figure(layer.SOR) + " (" + figure(bias) + ")";
  // calculated_beta belongs to the whole run, so it can be set against a layer's SOR only when
  // there is a single layer.
  if (t.deck.layers.size() == 1 && t.run.calculated_beta) {
    const double run_sor = sor_of(*t.run.calculated_beta, PARTK);
    message += "; the field model's run, with its dispersion, gives SOR " + figure(run_sor);
    figures.push_back({"run_sor", run_sor});
  }
  out.push_back(
      finding(t, i, "short-soak", Severity::kWarning, message, advice, std::move(figures)));
}

void check_long_soak(const ScheduledTest& t, std::size_t i, Findings& out) {
  const LayerInputs& layer = t.deck.layers[i];
  const double BETA = t.run.layers[i].BETA;
  // BETA = 0 is let through, unlike in the short-soak rule: the ester still decays, then at the
  // full RATEK.
  if (!(layer.RATEK > 0)) return;
  const double left = ester_left_at_production(layer_periods(t.schedule, layer), layer.RATEK, BETA);
  if (!(left < kLeastEsterLeft)) return;
  // With 0.05 left, mu 0.5 per day and T 5 days, shorter is ln(0.1 / 0.05) / 0.5 = 1.386 days, and
  // the advice is a shut-in of at most 3.614 days.
  const double mu = layer.RATEK / (1 + BETA), T = shut_in_days(t.schedule);
  // Each day less of shut-in leaves e^mu times as much.
  const double shorter = std::log(kLeastEsterLeft / left) / mu;
  // Once shorter reaches T, leaving out the whole shut-in would not be enough, so the advice
  // changes. A share that has underflowed to 0 makes shorter infinite and ends there too.
  out.push_back(finding(
      t, i, "long-soak", Severity::kWarning,
      "only " + percent(left) +
          " of the injected ester is left as ester when production "
          "begins (it decays at RATEK / (1 + BETA) = " +
          figure(mu) +
          " per day): A's response is small against its noise and background, and BETA rests on "
          "it",
      shorter < T ? "a shut-in of at most " + figure(T - shorter) + " days (now " + figure(T) +
                        ") leaves a tenth of the ester"
                  : std::string("no shut-in leaves a tenth: the injection and the flow take too "
                                "long for RATEK; a faster test or a slower-reacting ester"),
      {{"ester_left", left}, {"total_rate", mu}, {"shut_in", T}}));
}

void check_thin_slug(const ScheduledTest& t, std::size_t i, Findings& out) {
  const double alpha = t.run.layers[i].dispersivity;
  const double R = drift_reach(t.deck, i, t.schedule).radius;
  const double spread = returned_spread(alpha, R);
  for (const bool ester : {true, false}) {
    if (!ester && t.schedule.cover_concentration && !(*t.schedule.cover_concentration > 0)) {
      continue;  // no cover tracer goes in (cover-tracer says so)
    }
    // These are the whole schedule's volumes, not the layer's; FFLOW would scale both alike, so
    // the share holds for the layer as well.
    const SlugVolumes v = slug_volumes(t.schedule, ester);
    // A tracer that no injecting period carries has a slug of 0 and is passed over; the second
    // test keeps the division below from a zero divisor.
    if (!(v.slug > 0) || !(v.injected > 0)) continue;
    const double share = v.slug / v.injected;
    // With alpha 0.1 ft and R 20 ft the spread is sqrt(16/3 x 0.005) = 0.163, so of 400 bbl
    // injected a slug under about 65 bbl is warned of.
    if (!(share < kSlugSpreadShare * spread)) continue;
    const std::string tracer = ester ? "the ester A" : "the cover tracer C";
    out.push_back(finding(
        t, i, "thin-slug", Severity::kWarning,
        "the slug of " + tracer + " is " + percent(share) + " of the injected water (" +
            figure(v.slug) + " of " + figure(v.injected) +
            " bbl), less than the bank's dispersive spread at its return, sqrt(16/3 x " +
            figure(alpha) + " / " + figure(R) + " ft) = " + percent(spread) +
            ": it comes back spread over more than its own volume, its peak under 38 % of its "
            "concentration",
        "a slug of at least " + figure(spread * v.injected) + " bbl",
        {{"slug_share", share}, {"spread", spread}, {"dispersivity", alpha}, {"radius", R}}));
  }
}

void check_dispersive_bank(const ScheduledTest& t, std::size_t i, Findings& out) {
  const double alpha = t.run.layers[i].dispersivity;
  const double R = drift_reach(t.deck, i, t.schedule).radius;
  // An alpha of 3 ft against an R of 20 ft is 15 %, over the limit, and gives a spread of
  // sqrt(16/3 x 0.15) = 89 %.
  if (!(alpha > kDispersivityRadiusShare * R)) return;
  out.push_back(finding(
      t, i, "dispersive-bank", Severity::kWarning,
      "the dispersivity " + figure(alpha) + " ft is " + percent(alpha / R) +
          " of the radius the injected water reaches, " + figure(R) +
          " ft (more than a tenth): the bank spreads over " + percent(returned_spread(alpha, R)) +
          " of the injected water, the produced curves are shaped by the dispersion as much as "
          "by the oil, and the SOR leans on the dispersivity",
      "a larger bank (more water injected: the radius grows as its square root), or free "
      "DISPERSIVITY in the fit and read its interval",
      {{"dispersivity", alpha}, {"radius", R}}));
}

void check_lost_tracer(const ScheduledTest& t, std::size_t i, Findings& out) {
  const FieldLayerResult& layer = t.run.layers[i];
  if (layer.balances.empty()) return;
  const LostShares lost = lost_shares(layer.balances.back());
  // Either share alone is enough, but the message and figures give both, so one of them may be 0.
  if (!(lost.C > kNotedLostShare || lost.A_and_B > kNotedLostShare)) return;
  out.push_back(finding(t, i, "lost-tracer", Severity::kNote,
                        percent(lost.C) + " of the cover tracer and " + percent(lost.A_and_B) +
                            " of the ester with its alcohol left the model's grid (carried off "
                            "by the drift or past its outer face) and are lost to the response",
                        "", {{"lost_C", lost.C}, {"lost_A_and_B", lost.A_and_B}}));
}

}  // namespace

Recovered recovered(const FieldResult& run) {
  double injected_A = 0, injected_C = 0, produced_AB = 0, produced_C = 0;
  // Amounts are summed over the layers before dividing, so a layer weighs by what it took in: 95
  // back of 100 and 225 of 300 give 320 / 400 = 0.8, not the mean of the two shares, 0.85.
  for (const FieldLayerResult& layer : run.layers) {
    if (layer.balances.empty()) continue;
    const FieldBalance& b = layer.balances.back();
    injected_A += b.injected_A;
    injected_C += b.injected_C;
    produced_AB += b.produced_A + b.produced_B;
    produced_C += b.produced_C;
  }
  Recovered r;
  // The flags guard the divisions below and let a caller tell a tracer that never came back from
  // one that was never injected.
  r.ester_injected = injected_A > 0;
  r.C_injected = injected_C > 0;
  r.ester = r.ester_injected ? produced_AB / injected_A : 0;
  r.C = r.C_injected ? produced_C / injected_C : 0;
  return r;
}

double returned_spread(double dispersivity, double radius) {
  // 16.0 keeps the division in floating point; the integers 16 / 3 would give 5. Only the ratio of
  // the two lengths counts, so they must share a unit, and the radius must be above 0.
  return std::sqrt(16.0 / 3 * dispersivity / radius);
}

std::vector<Diagnostic> schedule_findings(int data_set, const DeckValues& deck,
                                          const Schedule& schedule, const FieldResult& run) {
  const ScheduledTest t{data_set, deck, schedule, run};
  Findings out;
  check_no_beta(t, out);
  check_short_production(t, out);
  check_cover_tracer(t, out);
  check_drift_reach(t, out);
  // The rules index deck.layers and run.layers with the same i, so the loop ends with the shorter
  // of the two.
  for (std::size_t i = 0; i < deck.layers.size() && i < run.layers.size(); ++i) {
    check_short_soak(t, i, out);
    check_long_soak(t, i, out);
    check_thin_slug(t, i, out);
    check_dispersive_bank(t, i, out);
    check_lost_tracer(t, i, out);
  }
  return out;
}

const std::vector<UnappliedFinding>& findings_not_applied() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<UnappliedFinding> list{
      {"storage-refused",
       "the field model's response steps are not held in the deck model's 1000-step tables"},
      {"small-cinj", "the field model sets no level to 0: it has no concentration floors"},
      {"partial-step",
       "each producing period is cut into whole response steps of about DT, and every "
       "period keeps its length"},
      {"negative-weight",
       "the deck model's coefficient tables; the field model's scheme is its own"},
      {"front-near-edge",
       "the deck model's 250 cells; the field model's grid reaches past the bank by six of its "
       "spreads"},
      {"stranded-tracer",
       "the deck model's sweeps; the field model counts what leaves its grid "
       "(lost-tracer)"},
  };
  return list;
}

}  // namespace swctt
