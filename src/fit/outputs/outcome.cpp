/*
 * Derives what the outputs show from a finished fit. run_start_and_fit fills the decks,
 * adjustments and runs of the outcome, and the SOR lines, the tracer misfit and the schedule text
 * read those fields, so it has to run before them. The remaining functions work on a single run or
 * deck handed to them.
 */
#include "fit/outputs/outcome.h"

#include <cmath>

#include "field/field_test.h"
#include "field/schedule_text.h"
#include "fit/model/model_curve.h"
#include "output/number_text.h"
#include "state/error.h"
#include "state/shown_text.h"
#include "stats/summary.h"

namespace swctt {

// Cases are tried from the most shared to the least: one SOR fitted for all layers, then equal
// SORs of which none was fitted, then a line per layer. A deck without layers gives no lines.
std::vector<SorLine> sor_lines(const FitOutcome& outcome) {
  std::vector<SorLine> lines;
  const std::vector<LayerInputs>& layers = outcome.fitted_deck.layers;
  if (layers.empty()) return lines;
  // A fitted SOR, shared or per layer, brings its interval.
  auto fitted_line = [&](int layer) -> std::optional<SorLine> {
    if (!outcome.fit) return std::nullopt;
    for (const FittedValue& v : outcome.fit->values) {
      if (v.parameter.kind != ParameterKind::kSor || v.parameter.layer != layer) continue;
      SorLine line{layer, v.value, true, std::nullopt, std::nullopt};
      // Without a standard error the line still counts as fitted, but its bounds stay unset.
      if (v.standard_error) {
        line.low = v.low;
        line.high = v.high;
      }
      return line;
    }
    return std::nullopt;
  };
  if (const auto shared = fitted_line(0)) return {*shared};
  // The comparison is exact, so SORs that differ in the last bit count as different.
  bool same = true;
  for (const LayerInputs& layer : layers) same = same && layer.SOR == layers.front().SOR;
  bool any_fitted = false;
  for (int n = 1; n <= static_cast<int>(layers.size()); ++n)
    any_fitted = any_fitted || fitted_line(n);
  // Equal values are joined only if none was fitted, else a layer's interval would be lost. With
  // three layers at 0.25 and only the second fitted, three lines come out and the second alone is
  // marked fitted.
  if (same && !any_fitted)
    return {SorLine{0, layers.front().SOR, false, std::nullopt, std::nullopt}};
  for (int n = 1; n <= static_cast<int>(layers.size()); ++n) {
    const auto line = fitted_line(n);
    lines.push_back(line ? *line
                         : SorLine{n, layers[static_cast<std::size_t>(n - 1)].SOR, false,
                                   std::nullopt, std::nullopt});
  }
  return lines;
}

void run_start_and_fit(FitOutcome& outcome, const ParameterSet& parameters, ForwardModel& model) {
  const std::vector<double> start = parameters.start();
  outcome.start_deck = parameters.apply(start.data());
  outcome.start_adjustment = parameters.adjustment(start.data());
  // The fitted side starts as a copy of the start, so with only a scan both sides are filled and
  // readers need no case for a missing fit.
  outcome.fitted_deck = outcome.start_deck;
  outcome.fitted_adjustment = outcome.start_adjustment;
  if (outcome.fit) {
    outcome.fitted_deck = parameters.apply(outcome.fit->x.data());
    outcome.fitted_adjustment = parameters.adjustment(outcome.fit->x.data());
  }
  outcome.start_run = model.run(outcome.start_deck);
  outcome.fitted_run = model.run(outcome.fitted_deck);
  // Without values of C the cover runs stay unset, and the responses then carry a null pointer in
  // their place.
  if (outcome.data.count(Tracer::kC) > 0) {
    outcome.start_cover = model.run(cover_deck(outcome.start_deck, outcome.cover));
    outcome.fitted_cover = model.run(cover_deck(outcome.fitted_deck, outcome.cover));
  }
}

std::optional<double> tracer_rms(const FitOutcome& outcome, Tracer tracer) {
  const MeasuredData& data = outcome.data;
  if (data.count(tracer) == 0) return std::nullopt;
  const TracerModel curve(outcome.fitted_response(), outcome.fitted_adjustment, tracer);
  std::vector<double> residuals;
  for (std::size_t i = 0; i < data.points.size(); ++i) {
    const auto& value = data.value(i, tracer);
    // A point need not have a value of each tracer. Those without one are skipped, and the mean is
    // taken over the residuals kept, not over all points.
    if (value) residuals.push_back(*value - curve.at(data.points[i].volume));
  }
  if (residuals.empty()) return std::nullopt;
  return root_mean_square(sum_of_squares(residuals), residuals.size());
}

std::optional<double> run_implied_sor(const DataSetResult& run) {
  // A run that records a cause in beta_cause yields no SOR, whatever its beta fields hold.
  // Otherwise, a beta of 1 with PARTK 3 implies 1 / (3 + 1) = 0.25.
  if (run.beta_cause) return std::nullopt;
  const float beta = run.continued_beta.value_or(run.calculated_beta);
  return implied_sor(beta, run.inputs.PARTK);
}

std::string fitted_deck_text(const DeckValues& deck, const std::vector<std::string>& remarks) {
  // MORE is changed on a copy, so the caller's deck keeps its own.
  DeckValues single = deck;
  single.data_set.MORE = 0;
  return deck_text(single, remarks);
}

std::string fitted_schedule_text(const FitOutcome& outcome, const std::string& fitted_deck) {
  const DeckValues& deck = outcome.fitted_deck;
  if (!deck.field) throw Error("the fit has no schedule to write: it ran the deck model");
  std::string fitted;
  if (outcome.fit) {
    for (const FittedValue& v : outcome.fit->values) {
      const ParameterKind kind = v.parameter.kind;
      // Only these two kinds are values of the schedule; other fitted values are passed over here.
      // They carry different units, which the suffix below tells apart.
      if (kind != ParameterKind::kDispersivity && kind != ParameterKind::kDrift) continue;
      fitted += (fitted.empty() ? "" : ", ") + v.parameter.name + " = " +
                significant_text(v.value, 6) + (kind == ParameterKind::kDrift ? " ft/day" : " ft");
    }
  }
  // The name given in the spec goes before the one stored in the schedule.
  const std::string schedule = outcome.spec.schedule_name.value_or(deck.field->schedule.name);
  return schedule_text(
      deck.field->schedule,
      {"swctt fit: the schedule " + shown_name(schedule) + " with the fit's values written in; it",
       "goes with the fitted deck " + shown_name(fitted_deck) +
           " (run both: --deck and --schedule)",
       fitted.empty() ? "fitted here: none of the schedule's values (they are as given)"
                      : "fitted here: " + fitted,
       "the comments of the schedule given are not kept"});
}

}  // namespace swctt
