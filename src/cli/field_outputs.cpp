/*
 * Puts a field run into its output forms: CSV rows, a JSON object and the sentences for the
 * console and the chart's caption. The row writers leave the headers to the caller and must follow
 * the column order of the header constants. Values that may be missing become an empty CSV field,
 * a JSON null or a phrase such as "SOR undefined". Lost tracer is worked out by lost_shares for
 * both the JSON and the notes, so the two agree.
 */
#include "cli/field_outputs.h"

#include <cmath>

#include "field/field_beta.h"
#include "field/schedule.h"
#include "output/number_text.h"
#include "state/shown_text.h"

namespace swctt {

namespace {

using Json = nlohmann::ordered_json;

void put(std::ostream& out, double value) { out << ',' << double_text(value); }

// Writes the separator even without a value, which keeps the columns after it aligned.
void put(std::ostream& out, const std::optional<double>& value) {
  out << ',';
  if (value) out << double_text(*value);
}

// JSON has no infinity or NaN, so such values become null, which is what a default Json() holds.
Json number(double value) { return std::isfinite(value) ? Json(value) : Json(); }
// A value that is present still passes through the check for finite numbers, so both a missing and
// a non-finite one end as null.
Json number(const std::optional<double>& value) { return value ? number(*value) : Json(); }

Json balance_json(const FieldBalance& b) {
  return Json{
      {"injected_A", b.injected_A}, {"injected_C", b.injected_C}, {"produced_A", b.produced_A},
      {"produced_B", b.produced_B}, {"produced_C", b.produced_C}, {"outer_A", b.outer_A},
      {"outer_B", b.outer_B},       {"outer_C", b.outer_C},       {"in_place_A", b.in_place_A},
      {"in_place_B", b.in_place_B}, {"in_place_C", b.in_place_C}};
}

// The A share covers the ester together with the alcohol made from it, so the two have one entry.
Json lost_json(const FieldBalance& b) {
  const LostShares lost = lost_shares(b);
  return Json{{"C_share", lost.C}, {"A_and_B_share", lost.A_and_B}};
}

std::string beta_and_sor(double beta, double PARTK) {
  const std::optional<double> sor = field_sor(beta, PARTK);
  return significant_text(beta, 7) + " (" +
         (sor ? "SOR = " + significant_text(*sor, 7) : std::string("SOR undefined")) + ")";
}

}  // namespace

void write_field_response_rows(std::ostream& out, int number, const FieldResult& r) {
  for (const FieldStep& s : r.response) {
    out << number << ',' << s.step;
    put(out, s.TIME);
    put(out, s.QCUM);
    put(out, s.QSTEP);
    put(out, s.CAQ);
    put(out, s.CBQ);
    put(out, s.CCQ);
    put(out, s.CAAVE);
    put(out, s.CBAVE);
    put(out, s.CCAVE);
    out << '\n';
  }
}

void write_field_layers_rows(std::ostream& out, int number, const FieldResult& r) {
  for (std::size_t i = 0; i < r.layers.size(); ++i) {
    const FieldLayerResult& layer = r.layers[i];
    // One index serves the response and the layer's own arrays, so QSTEP, CAQ, CBQ and CCQ must
    // each hold an entry for every response step. The time comes from the response, because these
    // arrays carry only amounts.
    for (std::size_t k = 0; k < r.response.size(); ++k) {
      out << number << ',' << (i + 1) << ',' << layer.inputs.LAYER << ',' << (k + 1);
      put(out, r.response[k].TIME);
      put(out, layer.QSTEP[k]);
      put(out, layer.CAQ[k]);
      put(out, layer.CBQ[k]);
      put(out, layer.CCQ[k]);
      out << '\n';
    }
  }
}

nlohmann::ordered_json field_data_set_json(int number_in_deck, const FieldResult& r) {
  Json layers = Json::array();
  for (const FieldLayerResult& layer : r.layers) {
    // The balance is the last one recorded, the state at the end of the run. A layer without
    // balances gets null for both entries, as back() needs a non-empty list.
    layers.push_back(Json{
        {"LAYER", layer.inputs.LAYER},
        {"dispersivity_ft", layer.dispersivity},
        {"BETA", layer.BETA},
        {"cells", layer.grid.cells},
        {"cell_water_ft3", layer.grid.dv},
        {"balance", layer.balances.empty() ? Json() : balance_json(layer.balances.back())},
        {"lost_beyond_grid", layer.balances.empty() ? Json() : lost_json(layer.balances.back())}});
  }
  Json response = Json::array();
  for (const FieldStep& s : r.response) {
    // Only the average concentrations go through number(), because a step without produced water
    // has none.
    response.push_back(Json{{"step", s.step},
                            {"TIME_days", s.TIME},
                            {"QCUM_bbl", s.QCUM},
                            {"QSTEP_bbl", s.QSTEP},
                            {"CAQ_conc_ft3", s.CAQ},
                            {"CBQ_conc_ft3", s.CBQ},
                            {"CCQ_conc_ft3", s.CCQ},
                            {"CAAVE_conc", number(s.CAAVE)},
                            {"CBAVE_conc", number(s.CBAVE)},
                            {"CCAVE_conc", number(s.CCAVE)}});
  }
  const double PARTK = r.inputs.PARTK;
  return Json{
      {"data_set", number_in_deck},
      {"cover_concentration", r.cover_concentration},
      {"around_the_well",
       r.sectors > 0 ? Json{{"sectors", r.sectors}, {"subdivision", r.subdivision}} : Json()},
      {"layers", layers},
      {"response", response},
      {"moments", {{"SUMA", r.SUMA}, {"SUMQA", r.SUMQA}, {"SUMB", r.SUMB}, {"SUMQB", r.SUMQB}}},
      {"calculated_beta", number(r.calculated_beta)},
      {"continued_beta", number(r.continued_beta)},
      {"QBARA", number(r.QBARA)},
      {"QBARB", number(r.QBARB)},
      {"implied_sor",
       {{"calculated", number(field_sor(r.calculated_beta, PARTK))},
        {"continued", number(field_sor(r.continued_beta, PARTK))}}}};
}

std::string field_model_note(const std::string& schedule) {
  return schedule_note(schedule) + " (DT sets the response step), and no report file is written";
}

std::optional<std::string> around_the_well_text(const FieldResult& r) {
  // Zero sectors marks a run along one radius, for which there is nothing to describe.
  if (r.sectors == 0 || r.layers.empty()) return std::nullopt;
  return "around the well: " + std::to_string(r.layers[0].grid.cells) + " cells x " +
         std::to_string(r.sectors) + " sectors per layer, the drift moving parts of 1/" +
         std::to_string(r.subdivision * r.subdivision) +
         " of a cell; what leaves the grid is counted as lost";
}

std::vector<std::string> lost_tracer_notes(int number_in_deck, const FieldResult& r) {
  std::vector<std::string> notes;
  for (const FieldLayerResult& layer : r.layers) {
    if (layer.balances.empty()) continue;
    const LostShares lost = lost_shares(layer.balances.back());
    // A layer is passed over only when neither share exceeds the limit. One tracer above it is
    // enough for a note, which then names both shares.
    if (!(lost.C > kNotedLostShare || lost.A_and_B > kNotedLostShare)) continue;
    notes.push_back("data set " + std::to_string(number_in_deck) + " layer " +
                    std::to_string(layer.inputs.LAYER) + ": " + percent_text(lost.C) +
                    " of the cover tracer and " + percent_text(lost.A_and_B) +
                    " of the ester with its alcohol left the model's grid and are lost to the "
                    "response");
  }
  return notes;
}

// Keeps the one layer whose bank is carried farthest relative to its radius, among those beyond
// kWarnedDriftReach, so a deck with several such layers still gives a single warning.
std::optional<std::string> drift_reach_warning(const DeckValues& deck, const Schedule& schedule) {
  std::optional<std::size_t> farthest;
  DriftReach most;
  for (std::size_t i = 0; i < deck.layers.size(); ++i) {
    const DriftReach r = drift_reach(deck, i, schedule);
    // Compares carried / radius between layers by cross-multiplying, which assumes positive radii.
    // Against 6 ft of 16, a layer with 5 ft of 10 wins, as 5 x 16 = 80 exceeds 6 x 10 = 60. The
    // first layer found is taken without comparison, because `most` holds no reach yet, and a tie
    // keeps the earlier layer.
    if (r.carried > kWarnedDriftReach * r.radius &&
        (!farthest || r.carried * most.radius > most.carried * r.radius)) {
      farthest = i;
      most = r;
    }
  }
  if (!farthest) return std::nullopt;
  return "the drift carries the bank of layer " + std::to_string(deck.layers[*farthest].LAYER) +
         " " + significant_text(most.carried, 3) + " ft, " +
         percent_text(most.carried / most.radius) + " of its radius of " +
         significant_text(most.radius, 3) +
         " ft (more than a third): the interpretation leans on the model's form of the drift, a "
         "uniform flow";
}

std::string field_beta_text(const FieldResult& r) {
  // Without a calculated BETA the text ends here, and a continued one is not mentioned.
  if (!r.calculated_beta) return "no BETA: the response holds no A or no B";
  const double PARTK = r.inputs.PARTK;
  std::string text = "calculated BETA = " + beta_and_sor(*r.calculated_beta, PARTK);
  // The continued BETA may be missing on its own, which is said in words so that the line keeps
  // its two parts.
  text += r.continued_beta ? ", continued BETA = " + beta_and_sor(*r.continued_beta, PARTK)
                           : std::string(", continued BETA: none (solution not continued)");
  return text;
}

}  // namespace swctt
