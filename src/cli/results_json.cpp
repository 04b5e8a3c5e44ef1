/*
 * Turns the results of data sets into ordered JSON, either as one document through results_json or
 * piece by piece through ResultsJsonWriter. Both paths build a data set with data_set_json, which
 * passes its values through small helpers that write null where there is no value. The writer cuts
 * its head and tail from a document without data sets and counts the elements it has handed out,
 * so the pieces must be taken in order: head, elements, tail.
 */
#include "cli/results_json.h"

#include <cmath>
#include <optional>

#include "check/diagnostic_json.h"
#include "command/version.h"
#include "output/beta_text.h"
#include "output/json_text.h"
#include "output/number_text.h"
#include "state/deck_quantities.h"

namespace swctt {

namespace {

using Json = nlohmann::ordered_json;

// A float as the number with the float's own shortest digits; a non-finite
// value, which JSON cannot hold, as null.
Json real(float value) { return std::isfinite(value) ? Json(shortest_double(value)) : Json(); }

Json real(const std::optional<float>& value) { return value ? real(*value) : Json(); }

// Null both when no SOR follows from BETA and PARTK and when the result is not finite.
Json sor(float beta, float partk) {
  const std::optional<double> value = implied_sor(beta, partk);
  return value && std::isfinite(*value) ? Json(*value) : Json();
}

Json sor(const std::optional<float>& beta, float partk) {
  return beta ? sor(*beta, partk) : Json();
}

// This pair of overloads lets inputs_json handle float and integer members in one lambda.
Json value_json(float value) { return real(value); }
Json value_json(std::int32_t count) { return Json(count); }

// The deck values of a data set or a layer, keyed by their names, in deck order.
template <class Table, class Inputs>
Json inputs_json(const Table& table, const Inputs& in) {
  Json values = Json::object();
  for (const auto& quantity : table) {
    visit_member(quantity.in_inputs, in, [&](const auto& value) {
      values[std::string(quantity.name)] = value_json(value);
    });
  }
  return values;
}

// Null while no end is recorded; any end other than kTime is written as "depletion".
Json production_end(const std::optional<ProductionEnd>& end) {
  if (!end) return Json();
  return *end == ProductionEnd::kTime ? "time" : "depletion";
}

Json layer_json(const LayerResult& layer) {
  return Json{
      {"inputs", inputs_json(kLayerQuantities, layer.inputs)},
      {"VCELL", real(layer.VCELL)},
      {"QINJ", real(layer.QINJ)},
      {"QPROD", real(layer.QPROD)},
      {"FLUX", real(layer.FLUX)},
      {"DTAU", real(layer.DTAU)},
      {"BETA", real(layer.BETA)},
      {"ALPHA", real(layer.ALPHA)},
      {"RINV", real(layer.RINV)},
      {"NFRONT", layer.front_cell},
      {"production_end", production_end(layer.end)},
      {"production_steps", layer.steps.size()},
  };
}

}  // namespace

Json data_set_json(const DataSetResult& d) {
  Json layers = Json::array();
  for (const LayerResult& layer : d.layers) layers.push_back(layer_json(layer));
  const bool ran = !d.refused;
  // calculated_beta is a plain float that cannot say it is absent, so beta_cause decides;
  // continued_beta is optional and needs no such test.
  const bool has_beta = ran && !d.beta_cause;
  return Json{
      {"data_set", d.number},
      {"inputs", inputs_json(kDataSetQuantities, d.inputs)},
      {"refused", d.refused},
      {"refusal", d.refused ? Json(kRefusalText) : Json()},
      {"layers", layers},
      {"NMAX", ran ? Json(d.response.size()) : Json()},
      {"moments", ran ? Json{{"SUMA", real(d.SUMA)},
                             {"SUMQA", real(d.SUMQA)},
                             {"SUMB", real(d.SUMB)},
                             {"SUMQB", real(d.SUMQB)}}
                      : Json()},
      {"calculated_beta", has_beta ? real(d.calculated_beta) : Json()},
      {"beta_cause", d.beta_cause ? Json(*d.beta_cause) : Json()},
      {"continued_beta", real(d.continued_beta)},
      {"QBARA", real(d.QBARA)},
      {"QBARB", real(d.QBARB)},
      {"implied_sor",
       {{"calculated", has_beta ? sor(d.calculated_beta, d.inputs.PARTK) : Json()},
        {"continued", sor(d.continued_beta, d.inputs.PARTK)}}},
      {"warnings", warnings_json(d)},
  };
}

nlohmann::ordered_json results_json(const std::string& deck,
                                    const std::vector<DataSetResult>& data_sets) {
  // An explicit array, since a default Json would print as null and the writer's constructor looks
  // for "[]".
  Json sets = Json::array();
  for (const DataSetResult& d : data_sets) sets.push_back(data_set_json(d));
  return Json{{"program", "swctt"}, {"version", kVersion}, {"deck", deck}, {"data_sets", sets}};
}

ResultsJsonWriter::ResultsJsonWriter(const std::string& deck) {
  // The document without data sets ends in `"data_sets": []` and its
  // closing brace; the data sets go between the brackets.
  const std::string empty = json_text(results_json(deck, {}));
  // Searched from the end, because the deck's name comes earlier in the text and may itself hold
  // "[]".
  const std::size_t brackets = empty.rfind("[]");
  // The opening bracket ends the head, and the closing one starts the tail.
  head_ = empty.substr(0, brackets + 1);
  tail_ = empty.substr(brackets + 1);
}

std::string ResultsJsonWriter::element(const DataSetResult& d) {
  // One level deeper than a document of its own: every line four blanks in.
  std::string text = json_text(data_set_json(d));
  // Drops the line end after the closing brace, so that a comma or the tail can follow directly.
  text.pop_back();
  std::string out = count_ == 0 ? "\n    " : ",\n    ";
  // JSON escapes line breaks inside strings, so each one met here is layout and can be indented.
  for (const char c : text) {
    out += c;
    if (c == '\n') out += "    ";
  }
  ++count_;
  return out;
}

// After an element the closing bracket goes on its own line, two blanks in; with none it directly
// follows the opening one, giving "[]".
std::string ResultsJsonWriter::tail() const { return count_ == 0 ? tail_ : "\n  " + tail_; }

}  // namespace swctt
