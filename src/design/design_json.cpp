/*
 * Turns a design outcome into the JSON result, and gives the names and contents of the files a
 * design writes. design_json puts the document together from small builders, one for each part of
 * the outcome, and a part that does not apply is written as null. design_result_paths and
 * design_file_contents form a pair: their vectors match by position, so both need the same `png`
 * and the same order.
 */
#include <cmath>

#include "command/version.h"
#include "design/design_files.h"
#include "design/design_text.h"
#include "field/field_test.h"
#include "output/json_text.h"
#include "output/number_text.h"
#include "output/png_image.h"

namespace swctt {

namespace {

using nlohmann::json;

// JSON has no notation for infinity or NaN, so an undetermined figure is written as null.
json number(double value) { return std::isfinite(value) ? json(value) : json(nullptr); }

// A deck value is a real; show it with the real's own digits.
json deck_number(float value) { return shortest_double(value); }

// The plan values reported for a design without a schedule. json keeps object keys sorted by name,
// so the order of this list does not reach the output.
constexpr PlanValue kPlanValues[] = {PlanValue::kTINJ,  PlanValue::kTFLOW, PlanValue::kTSOAK,
                                     PlanValue::kTPROD, PlanValue::kQITOT, PlanValue::kQPTOT};

// Null stands for a value with no stated uncertainty. A shape other than normal is written as
// uniform, so a further shape would need a name of its own here.
json uncertain_json(const std::optional<InputDistribution>& input) {
  if (!input) return nullptr;
  const InputDistribution& d = *input;
  return {{"distribution", d.shape() == InputDistribution::Shape::kNormal ? "normal" : "uniform"},
          {"text", d.text()},
          {"mean", d.mean()},
          {"sd", d.sd()}};
}

json totals_json(const DesignTotals& t) {
  return {{"injected_bbl", t.injected}, {"days", t.days}, {"samples", t.samples}};
}

json design_values_json(const Design& design) {
  json values = json::object();
  // The two branches give different keys: a schedule yields `periods`, a deck yields one key for
  // each of kPlanValues. The sampling is added to both.
  if (design.deck.field) {
    // The schedule's periods stand for the deck's durations and rates.
    json periods = json::array();
    for (const SchedulePeriod& p : design.deck.field->schedule.periods)
      periods.push_back({{"days", p.days}, {"rate", p.rate}, {"drift", p.drift}});
    values["periods"] = periods;
  } else {
    // plan_value gives a double; going back to float lets deck_number print the short digits, so
    // that 0.1 held in single precision reads 0.1 and not 0.10000000149.
    for (const PlanValue v : kPlanValues)
      values[plan_value_name(v)] = deck_number(static_cast<float>(plan_value(v, design)));
  }
  // Exactly one of the two is a number and the other is null, since a spacing takes the place of a
  // count.
  values["sampling"] = {
      {"samples", design.sampling.every ? json(nullptr) : json(design.sampling.count)},
      {"sample_every_bbl", design.sampling.every ? json(*design.sampling.every) : json(nullptr)}};
  return values;
}

// The keys are the same whether or not the plan determines SOR: an undetermined plan still lists
// its parameters and their values, with null for the errors, the intervals and the correlation.
json prediction_json(const Prediction& p) {
  json j;
  j["determined"] = p.determined;
  j["undetermined"] = p.determined ? json(nullptr) : json(p.undetermined);
  j["measured_values"] = p.measured_values;
  j["sor_standard_error"] = number(p.sor_error());
  json values = json::array();
  for (const PredictedValue& v : p.values) {
    json value{{"name", v.name}, {"value", deck_number(static_cast<float>(v.value))}};
    if (p.determined) {
      value["standard_error"] = v.standard_error;
      value["noise_error"] = v.noise_error;
      value["partk_error"] = v.partk_error;
      value["drift_error"] = v.drift_error;
      // Two plain numbers in braces become a JSON array; the library makes an object only of pairs
      // that begin with a string.
      value["interval"] = {v.low, v.high};
    } else {
      value["standard_error"] = value["noise_error"] = value["partk_error"] = nullptr;
      value["drift_error"] = nullptr;
      value["interval"] = nullptr;
    }
    values.push_back(value);
  }
  j["parameters"] = values;
  if (p.determined) {
    // The names give the order of both the rows and the columns of the matrix.
    json names = json::array();
    for (const PredictedValue& v : p.values) names.push_back(v.name);
    json matrix = json::array();
    const std::size_t n = p.values.size();
    for (std::size_t i = 0; i < n; ++i) {
      json row = json::array();
      // `correlation` is one flat vector, row after row: with n = 3, row 1 and column 2 are
      // element 5. An entry that is not finite becomes null.
      for (std::size_t k = 0; k < n; ++k) row.push_back(number(p.correlation[i * n + k]));
      matrix.push_back(row);
    }
    j["correlation"] = {{"names", names}, {"matrix", matrix}};
  } else {
    j["correlation"] = nullptr;
  }
  return j;
}

// The figures that rest on the calculated BETA are null when the run gave none. Those of the
// relation do not depend on has_beta; each is null only when it is not finite itself.
json simple_json(const SimpleBeta& s) {
  json relation = json::array();
  for (const LayerBias& b : s.relation) {
    relation.push_back({{"layer", b.layer},
                        {"beta", b.beta},
                        {"relation_beta", number(b.relation_beta)},
                        {"relation_sor", number(b.relation_sor)},
                        {"sor_bias", number(b.sor_bias)}});
  }
  return {
      {"calculated_beta",
       s.has_beta ? json(shortest_double(static_cast<float>(s.calculated_beta))) : json(nullptr)},
      {"implied_sor", s.has_beta ? json(s.sor) : json(nullptr)},
      {"true_sor", s.true_sor},
      {"sor_bias", s.has_beta ? json(s.sor_bias) : json(nullptr)},
      {"relation", relation},
      {"relation_sor_bias", number(s.relation_sor_bias)}};
}

// The totals are worked out from the design instead of being read from a grid, so this also serves
// a plan that was designed without a search.
json chosen_json(const DesignEvaluation& e) {
  json j;
  j["values"] = design_values_json(e.design);
  j["totals"] = totals_json(design_totals(e.design));
  j["noise_sd"] = {{"CA", e.sd_a}, {"CB", e.sd_b}};
  j["samples"] = {{"CA", e.samples.count(Tracer::kA)}, {"CB", e.samples.count(Tracer::kB)}};
  j["prediction"] = prediction_json(e.prediction);
  j["simple_beta"] = simple_json(e.simple);
  j["forward_runs"] = e.forward_runs;
  return j;
}

// The tolerance is written beside the values so that a reader can interpret `differs`.
// `first_failure` has a meaning only when some test failed and is null otherwise.
json check_json(const SimulationCheck& c) {
  json values = json::array();
  for (const CheckedValue& v : c.values) {
    values.push_back({{"name", v.name},
                      {"truth", deck_number(static_cast<float>(v.truth))},
                      {"predicted_standard_error", v.predicted_error},
                      {"simulated_sd", v.simulated_sd},
                      {"ratio", v.ratio},
                      {"mean", v.mean},
                      {"within_predicted_interval", v.within_interval},
                      {"differs", v.differs}});
  }
  return {{"draws", c.draws},
          {"seed", c.seed},
          {"fitted", c.fitted},
          {"failed", c.failed},
          {"first_failure", c.failed > 0 ? json(c.first_failure) : json(nullptr)},
          {"tolerance", kCheckTolerance},
          {"values", values},
          {"forward_runs", c.forward_runs}};
}

// The designs keep their grid order, so `best.index` is a position in the `designs` array written
// here.
json search_json(const DesignGrid& grid) {
  json vary = json::array();
  for (const DesignAxis& axis : grid.axes) {
    vary.push_back({{"name", axis_name(axis)},
                    {"unit", plan_value_unit(axis.value)},
                    {"values", axis.values}});
  }
  json limits = json::array();
  for (const DesignLimit& limit : grid.limits) {
    limits.push_back({{"name", limit_name(limit.kind)}, {"most", limit.most}});
  }
  json designs = json::array();
  std::size_t within = 0;
  for (const GridDesign& g : grid.designs) {
    within += g.within_limits ? 1 : 0;
    json values = json::object();
    for (std::size_t k = 0; k < grid.axes.size(); ++k)
      values[axis_name(grid.axes[k])] = g.values[k];
    const double error = g.prediction.sor_error();
    // The flags tell three cases apart: a design that failed has `evaluated` false and a `failure`
    // text; one that ran without determining SOR has an `undetermined` text; one that determined
    // it has null for both texts.
    designs.push_back(
        {{"values", values},
         {"totals", totals_json(g.totals)},
         {"within_limits", g.within_limits},
         {"evaluated", g.evaluated},
         {"failure", g.evaluated ? json(nullptr) : json(g.failure)},
         {"determined", g.evaluated && g.prediction.determined},
         {"undetermined", g.evaluated && !g.prediction.determined ? json(g.prediction.undetermined)
                                                                  : json(nullptr)},
         {"sor_standard_error", number(error)},
         {"simple_sor_bias",
          g.evaluated && g.simple.has_beta ? json(g.simple.sor_bias) : json(nullptr)},
         {"relation_sor_bias", g.evaluated ? number(g.simple.relation_sor_bias) : json(nullptr)}});
  }
  json best = nullptr;
  if (grid.best) {
    const GridDesign& g = grid.designs[*grid.best];
    // The values are copied from the entry built above, so both places agree. The error needs no
    // test for infinity, because best_design accepts only finite ones.
    best = {{"index", *grid.best},
            {"values", designs[*grid.best]["values"]},
            {"sor_standard_error", g.prediction.sor_error()},
            {"text", design_values_text(grid.axes, g.values)}};
  }
  return {{"vary", vary},
          {"limits", limits},
          {"designs", designs},
          {"within_limits", within},
          {"best", best}};
}

}  // namespace

json design_json(const DesignOutcome& outcome) {
  const DesignRequest& r = outcome.request;
  json j;
  j["program"] = "swctt design";
  j["version"] = kVersion;
  j["deck"] = r.deck_name;
  j["model"] = r.schedule_name ? "field" : "deck";
  j["schedule"] = r.schedule_name ? json(*r.schedule_name) : json(nullptr);
  j["note"] = r.schedule_name ? json(schedule_note(*r.schedule_name)) : json(nullptr);
  // Constant because the design covers only the first data set of the deck.
  j["data_set"] = 1;
  j["guess"] = {{"SOR", r.guess}};
  j["free"] = r.free_names;
  j["noise"] = {{"kind", r.assumptions.noise.percent ? "percent of peak" : "absolute"},
                {"value", r.assumptions.noise.value}};
  json partk{{"value", deck_number(r.plan.deck.data_set.PARTK)},
             {"uncertain", uncertain_json(r.assumptions.partk)}};
  j["partk"] = partk;
  // Null unless the plan has a schedule and a drift distribution was given; the value reported is
  // the mean of that distribution.
  j["drift"] = r.plan.deck.field && r.assumptions.drift
                   ? json{{"value", r.assumptions.drift->mean()},
                          {"uncertain", uncertain_json(r.assumptions.drift)}}
                   : json(nullptr);
  j["plan"] = {{"values", design_values_json(r.plan)},
               {"totals", totals_json(design_totals(r.plan))}};
  // `search` and `design` are independent: a plan without a grid has a null search and a design,
  // while a grid without a best design has a search and a null design.
  j["search"] = outcome.grid ? search_json(*outcome.grid) : json(nullptr);
  j["design"] = outcome.chosen ? chosen_json(*outcome.chosen) : json(nullptr);
  j["determined"] = determines_sor(outcome);
  j["check"] = outcome.check ? check_json(*outcome.check) : json(nullptr);
  j["warnings"] = design_warnings(outcome);
  return j;
}

// The order JSON, CSV, SVG and then PNG is the order in which design_file_contents returns the
// contents.
std::vector<NamedPath> design_result_paths(const std::string& prefix, bool png) {
  std::vector<NamedPath> paths{{"design result", prefix + "-design.json"},
                               {"design table", prefix + "-design.csv"},
                               {"design chart", prefix + "-design.svg"}};
  if (png) paths.push_back({"design chart picture", prefix + "-design.png"});
  return paths;
}

std::vector<std::string> design_file_contents(const DesignOutcome& outcome, bool png) {
  std::vector<std::string> contents{json_text(design_json(outcome)), design_csv(outcome),
                                    render_svg(design_charts(outcome))};
  // The picture is drawn from the SVG text just added, so this must directly follow the chart's
  // entry.
  if (png) contents.push_back(svg_to_png(contents.back()));
  return contents;
}

}  // namespace swctt
