// Findings of where the scheme met its limits in a layer: negative weights,
// the model's edge, tracer left outside the production sweeps.
#include <algorithm>
#include <string>

#include "check/rules.h"
#include "driver/layer_facts.h"
#include "state/run_state.h"

namespace swctt::check_rules {

namespace {

// The Courant numbers of cell 2 at one rate: B's RI(2) x DTAU and A's, slowed
// by 1 + BETA and with the reaction, (RI(2) + ALPHA) x DTAU / (1 + BETA)
// = 2 (RI(2) + ALPHA) / TWOB. TB turns negative when B's exceeds 2, QA when
// A's does.
struct Courant {
  double A = 0, B = 0;
};

// Casting RI2 to double first makes both products run in double. With RI2 = 1, ALPHA = 0.5 and
// TWOB = 2, A is 2 x 1.5 / 2 = 1.5.
Courant courant(const TableFacts& t) {
  Courant c;
  c.B = static_cast<double>(t.RI2) * t.DTAU;
  // A zero TWOB leaves A at 0 instead of dividing by it; a 0 cannot push the largest Courant
  // number above 2 later.
  if (t.TWOB != 0) c.A = 2 * (static_cast<double>(t.RI2) + t.ALPHA) / t.TWOB;
  return c;
}

// The tables that matter: A's always, B's only where B can be made.
bool matters(WeightTable table, const LayerResult& layer) {
  return table == WeightTable::kPA || table == WeightTable::kQA || layer.inputs.RATEK != 0;
}

// "TB = -0.145 at cell 2 for the injection rate (cells 2 to 4)"; empty when
// no table that matters has a negative weight.
std::string negative_text(const TableFacts& t, const LayerResult& layer, const char* rate) {
  std::string text;
  // The outermost negative cell over all tables named in the text, so last cells 4 and 2 in two
  // tables give one range, "cells 2 to 4".
  std::int32_t outermost = 0;
  for (std::size_t k = 0; k < t.tables.size(); ++k) {
    const WeightFacts& w = t.tables[k];
    // The index doubles as the WeightTable value, so t.tables must stay in the enum's order or the
    // wrong names and the wrong filter apply.
    if (w.negative_cells == 0 || !matters(static_cast<WeightTable>(k), layer)) continue;
    if (!text.empty()) text += ", ";
    text += std::string(table_name(static_cast<WeightTable>(k))) + " = " + figure(w.least) +
            " at cell " + std::to_string(w.least_cell);
    outermost = std::max(outermost, w.last_negative_cell);
  }
  // The empty text is the signal by which check_negative_weights leaves this rate out of its
  // message.
  if (text.empty()) return text;
  text += std::string(" for the ") + rate + " rate (" +
          (outermost == 2 ? std::string("cell 2") : "cells 2 to " + std::to_string(outermost)) +
          ")";
  return text;
}

// The least weight of the tables that matter.
double least_weight(const TableFacts& t, const LayerResult& layer) {
  // Starting from 0 means that a rate without negative weights gives 0, not its smallest positive
  // weight.
  double least = 0;
  for (std::size_t k = 0; k < t.tables.size(); ++k) {
    // The same filter as in negative_text, so the figure never comes from a table that the message
    // leaves out.
    if (matters(static_cast<WeightTable>(k), layer))
      least = std::min<double>(least, t.tables[k].least);
  }
  return least;
}

}  // namespace

// Makes at most one finding per layer from up to three parts: the injection tables, the production
// tables and the soak factor. The Courant numbers then explain the negative weights, the recorded
// material balance shows their effect, and the largest number that matters gives the advice on DT.
void check_negative_weights(const DataSetResult& d, std::size_t i, Findings& out) {
  const LayerResult& layer = d.layers[i];
  const LayerFacts& f = layer.facts;
  std::vector<std::string> parts;
  for (const std::string& part : {negative_text(f.injection, layer, "injection"),
                                  negative_text(f.production, layer, "production")}) {
    if (!part.empty()) parts.push_back(part);
  }
  // A negative DECAY counts only when the layer has soak steps, since without them the factor is
  // never applied.
  if (f.NSOAK > 0 && f.DECAY < 0) parts.push_back("the soak factor DECAY = " + figure(f.DECAY));
  if (parts.empty()) return;
  std::string message = "negative weights in the coefficient tables: ";
  for (std::size_t k = 0; k < parts.size(); ++k) {
    // Joins two parts as "a and b" and three as "a, b and c": only the last one is preceded by
    // "and".
    if (k > 0) message += k + 1 == parts.size() ? " and " : ", ";
    message += parts[k];
  }

  const Courant at_injection = courant(f.injection), at_production = courant(f.production);
  // The rate is chosen by B alone, and a tie goes to injection. A is then taken from the same
  // rate, so the two figures in the message belong together.
  const bool production_larger = at_production.B > at_injection.B;
  const Courant& larger = production_larger ? at_production : at_injection;
  std::vector<Figure> figures{{"least_weight_injection", least_weight(f.injection, layer)},
                              {"least_weight_production", least_weight(f.production, layer)},
                              {"courant_B", larger.B},
                              {"courant_A", larger.A}};
  message += ": at cell 2 and the " + std::string(production_larger ? "production" : "injection") +
             " rate the Courant number is " + figure(larger.B) + " for B (RI(2) x DTAU) and " +
             figure(larger.A) + " for A ((RI(2) + ALPHA) x DTAU / (1 + BETA)); above 2 the " +
             "scheme overshoots and, clipping the undershoot to 0, creates tracer";

  // Measured: the largest material balance of a recorded step against what
  // the inlet let in.
  const double injected =
      slug_amount(d, layer, slug_steps_injected(f) * static_cast<double>(d.inputs.DT));
  // Without a recorded step there is no balance to compare, and without an injected amount the
  // division below would have no meaning.
  if (f.recorded_steps > 0 && injected > 0) {
    // The gain as a share of the injected amount: a balance of 105 against 100 injected gives
    // 0.05. Zero or less means no gain, and the figure is still recorded with its sign.
    const double excess = f.largest_MBTOT / injected - 1;
    message += excess > 0 ? "; measured: the material balance reached " + percent(excess) +
                                " above the injected amount"
                          : std::string(
                                "; measured: no gain, the material balance stayed at "
                                "or below the injected amount");
    figures.push_back({"balance_excess", excess});
  }

  // Every Courant number scales with DT; all at 2 or below keep every weight
  // of the cell rule positive (the soak's factor as well: RATEK DT / (1 + BETA) < 2).
  const double soak_number =
      f.injection.TWOB != 0 ? 2 * static_cast<double>(f.injection.ALPHA) / f.injection.TWOB : 0;
  // Without a reaction B's Courant numbers and the soak's enter the maximum as 0, in step with
  // matters(), so that they cannot tighten the DT limit for weights that play no part.
  const bool makes_b = layer.inputs.RATEK != 0;
  const double largest = std::max({at_injection.A, at_production.A, makes_b ? at_injection.B : 0.0,
                                   makes_b ? at_production.B : 0.0, makes_b ? soak_number : 0.0});
  std::string advice;
  if (largest > 2) {
    // Since the numbers are proportional to DT, scaling DT by 2 / largest brings the largest to
    // exactly 2. With DT = 0.5 and a largest number of 2.5 the limit is 0.4.
    const double limit = static_cast<double>(d.inputs.DT) * 2 / largest;
    advice = "a DT of at most " + figure(limit) + " days (now " + figure(d.inputs.DT) +
             ") keeps every weight positive, or a larger XLMIX";
    figures.push_back({"DT_limit", limit});
  } else {
    advice =
        "no Courant number exceeds 2, so a negative deck value makes the weight negative: "
        "check RATEK, the rates and DT";
  }
  out.push_back(
      layer_finding(d, i, "negative-weight", Severity::kWarning, message, advice, figures));
}

void check_front(const DataSetResult& d, std::size_t i, Findings& out) {
  const LayerResult& layer = d.layers[i];
  // A front exactly at the limit cell is still accepted.
  if (layer.front_cell <= kFrontCellLimit) return;
  const double xlmix = layer.inputs.XLMIX;
  // The front's distance from the well's axis: cells are XLMIX wide and begin at the wellbore
  // radius, so RW = 0.5, cell 40 and XLMIX = 0.5 give 20.5 ft.
  const double radius = d.inputs.RW + layer.front_cell * xlmix;
  // Spreads the same distance, front_cell x XLMIX, over kFrontCellLimit cells: a front a tenth
  // beyond the limit asks for an XLMIX a tenth larger.
  const double wider = xlmix * layer.front_cell / kFrontCellLimit;
  out.push_back(layer_finding(
      d, i, "front-near-edge", Severity::kWarning,
      "the tracer front reached cell " + std::to_string(layer.front_cell) + " of " +
          std::to_string(kCells) + " at the end of injection (" + figure(radius) +
          " ft from the well): a slightly longer injection or smaller XLMIX runs off the "
          "model's edge, and the sweeps near it reach a spare cell that holds nothing",
      "a larger XLMIX (about " + figure(wider) + " ft or more keeps the front within cell " +
          std::to_string(kFrontCellLimit) + "), or a shorter injection",
      {{"front_cell", static_cast<double>(layer.front_cell)}, {"front_radius", radius}}));
}

void check_stranded_tracer(const DataSetResult& d, std::size_t i, Findings& out) {
  const LayerResult& layer = d.layers[i];
  const LayerFacts& f = layer.facts;
  // Step 0 means that nothing was stranded. The negated comparison also turns away a first balance
  // that is NaN, so the division below has a positive divisor.
  if (f.stranded_step == 0 || !(f.first_MBTOT > 0)) return;
  // The share is taken of the first recorded balance: 2 stranded out of 80 gives 0.025. A share
  // equal to the limit makes no finding.
  const double share = f.stranded / f.first_MBTOT;
  if (!(share > kStrandedShareLimit)) return;
  std::string message =
      "after production step " + std::to_string(f.stranded_step) +
      " the outer boundary of the sweeps moved in to cell " +
      std::to_string(f.stranded_first_cell) + " while cells out to " +
      std::to_string(f.stranded_last_cell) + " still held tracer: " + percent(share) +
      " of the layer's material balance is left where no later sweep reaches, and is never "
      "produced";
  // A 0 here means that no clean cell was found, so the remark is dropped, while the figures still
  // list the 0.
  if (f.clean_cell_at_start > 0) {
    message += " (cell " + std::to_string(f.clean_cell_at_start) +
               " was clean at the start of production, inside the tracer band)";
  }
  if (layer.end == ProductionEnd::kDepletion) {
    message +=
        "; production then ended by depletion after step " + std::to_string(f.recorded_steps);
  }
  out.push_back(layer_finding(
      d, i, "stranded-tracer", Severity::kWarning, message,
      "it comes of where the band's inner edge falls against the floor 1.0E-7 at the start "
      "of production: a somewhat different CINJ (another unit), DT or XLMIX moves the edge; "
      "check the deck again after the change",
      {{"stranded_share", share},
       {"stranded_step", static_cast<double>(f.stranded_step)},
       {"clean_cell_at_start", static_cast<double>(f.clean_cell_at_start)}}));
}

}  // namespace swctt::check_rules
