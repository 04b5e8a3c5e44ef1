// Findings of a data set's deck values: storage, the BETA's cause, CINJ
// against the floors, durations that are not whole steps.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "check/rules.h"
#include "output/number_text.h"
#include "state/run_state.h"

namespace swctt::check_rules {

// Reports a refused data set with two figures that must survive rounding: the quotient has to read
// as more than the limit, and the advised DT, typed back in as printed, has to pass the storage
// check.
void check_storage(const DataSetResult& d, Findings& out) {
  if (!d.refused) return;
  // The check compares the quotient of the two reals in extended precision,
  // so a quotient a hair above 1000 is refused: show the digits that decide.
  const long double q = static_cast<long double>(d.inputs.TPROD) / d.inputs.DT;
  // Digits are added until the printed number itself exceeds the limit. A quotient of 1000.00006
  // reads as 1000 with seven digits, which would seem to contradict the refusal; with eight it
  // reads 1000.0001.
  std::string shown = figure(static_cast<double>(q));
  for (int digits = 4; digits <= 20 && std::stold(shown) <= static_cast<long double>(kSteps);
       ++digits) {
    shown = significant_text(static_cast<double>(q), digits);
  }
  // The least real DT at which the data set runs: TPROD / 1000, rounded up
  // to a real the check accepts.
  float dt = static_cast<float>(d.inputs.TPROD / static_cast<double>(kSteps));
  // Rounding to a float can land just below the exact quotient, so dt climbs one representable
  // value at a time until the check's own comparison accepts it.
  while (static_cast<long double>(d.inputs.TPROD) / dt > static_cast<long double>(kSteps)) {
    dt = std::nextafter(dt, std::numeric_limits<float>::infinity());
  }
  // Shortening the text can round DT down again. For TPROD = 12.3446 the least DT is about
  // 0.0123446: four digits give 0.01234, which is refused, and five give 0.012345, which passes.
  // Nine digits are enough to identify a float, hence the upper bound.
  std::string advised = figure(dt);
  for (int digits = 4;
       digits <= 9 && static_cast<long double>(d.inputs.TPROD) / std::stof(advised) >
                          static_cast<long double>(kSteps);
       ++digits) {
    advised = significant_text(static_cast<double>(dt), digits);
  }
  out.push_back(data_set_finding(
      d, "storage-refused", Severity::kWarning,
      "TPROD / DT = " + shown + " exceeds the " + std::to_string(kSteps) +
          " steps of the step tables: the data set is refused (NOT ENOUGH STORAGE FOR OUTPUT) "
          "and has no results",
      "a DT of at least " + advised + " days (TPROD / 1000), or a shorter TPROD",
      {{"TPROD_over_DT", static_cast<double>(q)}}));
}

// Grades a missing BETA by its cause, and the order of the tests matters. A response without a
// BETA whose layers all have RATEK = 0 is expected and becomes a note; a report that ran to its
// end with NaN comes next; what remains is a report that stopped after the produced response. Each
// data set gets at most one of these findings.
void check_beta_cause(const DataSetResult& d, Findings& out) {
  if (!d.beta_cause) return;
  const bool conservative = response_without_b(d) &&
                            std::all_of(d.layers.begin(), d.layers.end(),
                                        [](const LayerResult& l) { return l.inputs.RATEK == 0; });
  if (conservative) {
    out.push_back(data_set_finding(
        d, "no-beta", Severity::kNote,
        "no BETA: " + *d.beta_cause +
            "; RATEK = 0 in every layer, a conservative tracer, whose produced response is "
            "complete (the report stops after it)",
        ""));
    return;
  }
  if (d.complete) {
    // The report runs to its end, showing NaN; the run fails after it.
    out.push_back(data_set_finding(
        d, "no-beta", Severity::kWarning,
        "no BETA: " + *d.beta_cause + " (the report shows NaN, and the run fails after it)",
        "a smaller unit of concentration, and so a smaller CINJ"));
    return;
  }
  out.push_back(data_set_finding(
      d, "no-beta", Severity::kWarning,
      "no BETA: " + *d.beta_cause + " (the report stops after the produced response)",
      "check the production of the layers (TPROD, FPROD) and CINJ against the floors"));
}

// Warns when CINJ is so small that the absolute floors shape the response. For CINJ = 0.001 the
// floor of 1.0E-7 is 1.0E-4 of it, above the 1.0E-5 limit; at the advised 0.01 it is just 1.0E-5.
// Where the run has the data, the measured effect is added to the message.
void check_small_cinj(const DataSetResult& d, Findings& out) {
  const double cinj = d.inputs.CINJ;
  if (!small_against_floor(cinj)) return;
  const double share = floor_share(cinj);
  std::string message;
  std::vector<Figure> figures{{"CINJ", cinj}};
  // The share is a quotient by CINJ, so it is given for a positive CINJ alone.
  if (cinj > 0) {
    message = "CINJ = " + figure(cinj) + " is small against the concentration floor 1.0E-7, " +
              "which is " + figure(share) + " of it (more than 1.0E-5): levels below " +
              "the floor are set to 0 and production ends when less than 1.0E-4 is left in a " +
              "layer, so the response's edges, and the BETA, depend on the unit of CINJ";
    figures.push_back({"floor_share", share});
  } else {
    message = "CINJ = " + figure(cinj) + " is not above the concentration floor 1.0E-7";
  }
  // Measured: how far the tracer in place at the first production step fell
  // short of what the inlet let in.
  double deficit = 0, depletion = 0;
  // Keeps the worst layer for each measure. The injected amount is taken from the slug steps that
  // ran, not from TINJ, so that a loss through partial steps is not blamed on the floors.
  for (const LayerResult& layer : d.layers) {
    const double injected =
        slug_amount(d, layer, slug_steps_injected(layer.facts) * static_cast<double>(d.inputs.DT));
    // Layers without a production step have no balance to compare. The negated test also drops an
    // injected amount of NaN, which would pass a plain "<= 0" test and spoil the quotients.
    if (layer.facts.recorded_steps == 0 || !(injected > 0)) continue;
    // With 50 injected and 49 in place, the deficit is 1 - 49/50 = 0.02. A surplus gives a
    // negative value, which the maximum with 0 discards.
    deficit = std::max(deficit, 1 - static_cast<double>(layer.facts.first_MBTOT) / injected);
    depletion = std::max(depletion, static_cast<double>(kEpsMb) / injected);
  }
  if (deficit > 0 || depletion > 0) {
    message += "; measured: the material balance at the first production step is " +
               percent(deficit) + " below the injected amount, and the end of production at " +
               "1.0E-4 leaves up to " + percent(depletion) + " of a layer's tracer unproduced";
    figures.push_back({"balance_deficit", deficit});
    figures.push_back({"depletion_share", depletion});
  }
  out.push_back(data_set_finding(
      d, "small-cinj", Severity::kWarning, message,
      "give CINJ in a smaller unit (for instance mg/L instead of g/L) so that it is 0.01 or "
      "more; the floors are absolute, and nothing else depends on the unit",
      figures));
}

namespace {

// One duration of the data set against the steps the model runs for it.
struct Duration {
  const char* name;    // TINJ, TFLOW, TSOAK, TPROD
  const char* what;    // "the slug runs", ...
  double asked_steps;  // duration / DT
  double run_steps;    // what the model runs (the slug: its steps' worth)
};

}  // namespace

// Compares each duration in units of DT with the steps that the model ran for it, and gathers the
// ones that differ into a single finding. The step counts come from the first layer, so a data set
// without layers is skipped.
void check_partial_steps(const DataSetResult& d, Findings& out) {
  if (d.layers.empty()) return;
  const DataSetInputs& in = d.inputs;
  const LayerFacts& facts = d.layers.front().facts;
  const double DT = in.DT;
  const double slug = slug_steps_injected(facts);
  const bool slug_to_the_end = facts.NINJ > 0 && facts.slug_steps >= facts.NINJ;
  const Duration durations[] = {
      {"TINJ", "the slug runs", in.TINJ / DT, slug},
      {"TFLOW", "the injection runs", in.TFLOW / DT, static_cast<double>(facts.NINJ)},
      {"TSOAK", "the soak runs", in.TSOAK / DT, static_cast<double>(facts.NSOAK)},
      {"TPROD", "production runs", in.TPROD / DT, static_cast<double>(facts.NPROD)},
  };
  std::string message, names;
  int count = 0;
  std::string edge_advice;
  std::vector<Figure> figures;
  for (const Duration& duration : durations) {
    // The quotient of two single-precision values is within about 1.0E-7
    // of its decimal value, relative.
    const double noise = 1.0e-6 * std::fabs(duration.run_steps);
    const double off = duration.asked_steps - duration.run_steps;
    // The allowance grows with the count: 500 steps add 5.0E-4 to the fixed tolerance, so that the
    // rounding of single-precision quotients is not reported as a partial step.
    if (std::fabs(off) <= kWholeStepTolerance + noise) continue;
    const bool is_slug = std::string(duration.name) == "TINJ";
    if (!message.empty()) message += "; ";
    names += names.empty() ? duration.name : std::string(", ") + duration.name;
    ++count;
    message += std::string(duration.name) + " / DT = " + significant_text(duration.asked_steps, 6);
    // The slug that fills the injection is tested first, because its shortfall comes from the
    // averaged first step and would otherwise be put down to a TINJ that is not whole.
    if (is_slug && slug_to_the_end) {
      message +=
          ": the slug lasts the whole injection, whose first step averages the empty "
          "inlet and CINJ, so it injects " +
          figure(duration.run_steps) + " steps' worth";
    } else if (std::fabs(duration.asked_steps - std::round(duration.asked_steps)) <=
               kWholeStepTolerance + noise) {
      // Whole in decimal, but not as the model compares its end times.
      message += " in decimal, " + significant_text(duration.asked_steps, 9) +
                 " in single precision: " + duration.what + " " + figure(duration.run_steps) +
                 " steps";
      if (is_slug) {
        // The hundredth is added in steps and then turned into days: 30 steps with DT = 0.1 give
        // (30 + 0.01) x 0.1 = 3.001 days.
        edge_advice = "; a TINJ a hundredth of a step longer (" +
                      significant_text((std::round(duration.asked_steps) + 0.01) * DT, 7) +
                      " days) keeps the slug's last step";
      }
    } else {
      message += std::string(" is not whole: ") + duration.what + " " + figure(duration.run_steps) +
                 " steps";
    }
    message += ", " + figure(duration.run_steps * DT) + " days against " +
               figure(duration.asked_steps * DT);
    figures.push_back({std::string(duration.name) + "_over_DT", duration.asked_steps});
    figures.push_back({std::string(duration.name) + "_steps", duration.run_steps});
    // For the slug the difference in time is also a difference in tracer, so both amounts are
    // summed over the layers. With 95 given and 100 asked for, the relative change is 95/100 - 1 =
    // -0.05; the plus sign is put in by hand for a gain.
    if (is_slug) {
      double given = 0, asked = 0;
      for (const LayerResult& layer : d.layers) {
        given += slug_amount(d, layer, slug * DT);
        asked += slug_amount(d, layer, in.TINJ);
      }
      message += ", which carries " + figure(given) + " (concentration x ft3) against " +
                 figure(asked) + " asked for (" + (given >= asked ? "+" : "") +
                 percent(given / asked - 1) + ")";
      figures.push_back({"injected_amount", given});
      figures.push_back({"asked_amount", asked});
    }
  }
  // An empty message means that each duration matched its steps within the tolerance, so no
  // finding is made.
  if (message.empty()) return;
  out.push_back(data_set_finding(
      d, "partial-step", Severity::kWarning, message,
      "make " + names + (count == 1 ? " a whole multiple" : " whole multiples") + " of DT" +
          (slug_to_the_end ? ", with the slug ending at least a "
                             "step before the injection"
                           : "") +
          edge_advice,
      figures));
}

}  // namespace swctt::check_rules
