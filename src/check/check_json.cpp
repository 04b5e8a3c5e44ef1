/*
 * Turns a check outcome into an ordered JSON document, one entry for each data set. Small helpers
 * convert single values, and the larger ones build on them for estimates, convergence runs and
 * data sets. Optional numbers that are missing or not finite become null, so their keys stay
 * present.
 */
#include "check/check_json.h"

#include <cmath>

#include "check/diagnostic_json.h"
#include "check/rule_support.h"
#include "command/version.h"
#include "output/number_text.h"

namespace swctt {

namespace {

using Json = nlohmann::ordered_json;

// A default Json is null; JSON itself has no infinity or NaN.
Json number(const std::optional<double>& value) {
  return value && std::isfinite(*value) ? Json(*value) : Json();
}

// Widened directly, 0.1f would appear as 0.10000000149011612, hence shortest_double.
Json beta(const std::optional<float>& value) {
  return value && std::isfinite(*value) ? Json(shortest_double(*value)) : Json();
}

// The finite test falls on the result of sor_of, not on beta.
Json sor(const std::optional<double>& beta, float partk) {
  if (!beta) return Json();
  return number(check_rules::sor_of(*beta, partk));
}

// The float is widened exactly, so the result follows the stored value rather than the shortened
// one beta() writes.
Json sor(const std::optional<float>& beta, float partk) {
  return beta ? sor(std::optional<double>(*beta), partk) : Json();
}

Json estimate_json(const RefinementEstimate& e) {
  // With a single level order_used is null; from two levels on it is written.
  return Json{{"levels", e.powers},
              {"observed_order", number(e.order)},
              {"order_used", e.powers.size() > 1 ? Json(e.order_used) : Json()},
              {"order_assumed", e.assumed.empty() ? Json() : Json(e.assumed)},
              {"extrapolated", number(e.extrapolated)},
              {"error", number(e.error)}};
}

Json beta_convergence_json(const BetaConvergence& b, float partk) {
  return Json{{"XLMIX", estimate_json(b.xlmix)},
              {"DT", estimate_json(b.dt)},
              {"extrapolated", number(b.extrapolated)},
              {"extrapolated_sor", sor(b.extrapolated, partk)},
              {"error", number(b.error)}};
}

Json convergence_json(const Convergence& c, float partk) {
  Json runs = Json::array();
  for (const ConvergenceRun& run : c.runs) {
    // The factor is 2 to the run's power, so a power of -1 gives 0.5. A run that was not made
    // keeps its entry, with "run" false and the reason in "not_run".
    runs.push_back(Json{{"step", step_name(run.step)},
                        {"factor", std::exp2(run.power)},
                        {"run", !run.not_run},
                        {"not_run", run.not_run ? Json(*run.not_run) : Json()},
                        {"calculated_beta", beta(run.calculated_beta)},
                        {"continued_beta", beta(run.continued_beta)},
                        {"warnings", run.warnings},
                        {"implied_sor",
                         {{"calculated", sor(run.calculated_beta, partk)},
                          {"continued", sor(run.continued_beta, partk)}}}});
  }
  return Json{{"runs", runs},
              {"calculated", beta_convergence_json(c.calculated, partk)},
              {"continued", beta_convergence_json(c.continued, partk)}};
}

Json data_set_json(const CheckedDataSet& checked) {
  const DataSetResult& d = checked.result;
  const float partk = d.inputs.PARTK;
  // A refused data set, or one with a beta_cause, leaves calculated empty, so that its beta and
  // implied value both come out null. continued_beta is passed on without this test.
  const bool has_beta = !d.refused && !d.beta_cause;
  std::optional<float> calculated;
  if (has_beta) calculated = d.calculated_beta;
  return Json{
      {"data_set", d.number},
      {"refused", d.refused},
      {"calculated_beta", beta(calculated)},
      {"continued_beta", beta(d.continued_beta)},
      {"implied_sor",
       {{"calculated", sor(calculated, partk)}, {"continued", sor(d.continued_beta, partk)}}},
      {"beta_cause", d.beta_cause ? Json(*d.beta_cause) : Json()},
      {"findings", diagnostics_json(checked.findings)},
      {"convergence", checked.convergence ? convergence_json(*checked.convergence, partk) : Json()},
  };
}

}  // namespace

nlohmann::ordered_json check_json(const CheckOutcome& outcome) {
  Json sets = Json::array();
  for (const CheckedDataSet& checked : outcome.data_sets) sets.push_back(data_set_json(checked));
  Json notes = Json::array();
  // At most one note is added; without it "notes" is an empty array, not null.
  if (outcome.reaction_note) notes.push_back(diagnostic_json(*outcome.reaction_note));
  return Json{{"program", "swctt check"},
              {"version", kVersion},
              {"deck", outcome.deck},
              {"data_sets", sets},
              {"notes", notes},
              {"warnings", outcome.warnings},
              {"failure", outcome.failure ? Json(*outcome.failure) : Json()}};
}

}  // namespace swctt
