/*
 * Runs each deck data set through the field model on the schedule and reports the outcome as text
 * or as JSON. One record per data set gathers the model's result, the deck model's calculated BETA
 * where it has one, the recovered shares and the findings. The two writers only read these
 * records, derive the SOR from BETA and PARTK as they write, and end with the deck findings that
 * do not apply to the schedule.
 */
#include "check/field_check.h"

#include <algorithm>
#include <cmath>

#include "check/check_text.h"
#include "check/diagnostic_json.h"

#include "field/field_beta.h"
#include "output/number_text.h"
#include "state/shown_text.h"

namespace swctt {

namespace {

// Takes a fraction, not a percentage: 0.25 is written as 25 %, to three significant digits.
std::string percent(double share) { return significant_text(100 * share, 3) + " %"; }

// A missing BETA reads "none"; a BETA for which field_sor gives no SOR is still shown, with the
// SOR as "undefined".
std::string beta_text(const std::optional<double>& beta, double PARTK) {
  if (!beta) return "none";
  const std::optional<double> sor = field_sor(beta, PARTK);
  return significant_text(*beta, 7) + " (SOR = " + (sor ? significant_text(*sor, 7) : "undefined") +
         ")";
}

std::vector<std::string> warning_messages(const std::vector<Diagnostic>& findings) {
  std::vector<std::string> messages;
  for (const Diagnostic& f : findings) {
    if (f.severity == Severity::kWarning) messages.push_back(f.message);
  }
  return messages;
}

// The test for a value comes first, so that *v is read only when there is one; absent and
// non-finite values both become null.
nlohmann::json number(const std::optional<double>& v) {
  return v && std::isfinite(*v) ? nlohmann::json(*v) : nlohmann::json();
}

}  // namespace

std::vector<FieldCheck> check_field(const std::vector<DeckValues>& decks, const Schedule& schedule,
                                    const CheckOutcome& outcome) {
  std::vector<FieldCheck> checks;
  for (std::size_t i = 0; i < decks.size(); ++i) {
    FieldCheck c;
    // Numbered from 1, so decks[0] is data set 1; the search below relies on this to match the
    // deck model's result.
    c.data_set = static_cast<int>(i + 1);
    FieldSettings settings;
    settings.production_step = decks[i].data_set.DT;
    c.result = run_field_model(decks[i], schedule, settings);
    for (const CheckedDataSet& d : outcome.data_sets) {
      // Matched by number rather than by position in the outcome. A refused result, or one with a
      // beta_cause, is passed over, which leaves deck_beta empty and makes the writers show "none"
      // or null.
      if (d.result.number == c.data_set && !d.result.refused && !d.result.beta_cause) {
        c.deck_beta = d.result.calculated_beta;
      }
    }
    // The shares and the findings are both worked out from c.result, so the model has to run
    // before them, and c is moved into the list only after the last use.
    c.recovered = recovered(c.result);
    c.findings = schedule_findings(c.data_set, decks[i], schedule, c.result);
    checks.push_back(std::move(c));
  }
  return checks;
}

void write_field_check_text(std::ostream& out, const std::vector<FieldCheck>& checks,
                            const std::string& schedule_name) {
  out << "field model (the schedule " << shown_name(schedule_name) << "; " << kUnusedDeckValues
      << "; the findings above are the deck model's):\n";
  for (const FieldCheck& c : checks) {
    const double PARTK = c.result.inputs.PARTK;
    out << "  data set " << c.data_set << ": calculated BETA "
        << beta_text(c.result.calculated_beta, PARTK) << ", continued BETA "
        << beta_text(c.result.continued_beta, PARTK) << "; the deck model's calculated BETA "
        << (c.deck_beta ? significant_text(*c.deck_beta, 7) : std::string("none")) << "\n";
    out << "    produced back: " << percent(c.recovered.ester) << " of the ester (as A or B), "
        << percent(c.recovered.C) << " of the cover tracer\n";
    for (const Diagnostic& f : c.findings) write_finding(out, f, "    ");
  }
  std::string codes;
  const std::vector<UnappliedFinding>& unapplied = findings_not_applied();
  for (std::size_t k = 0; k < unapplied.size(); ++k) {
    // No separator before the first code, " and " before the last and commas between: three codes
    // read "x, y and z". Testing k == 0 first keeps a single code free of " and ".
    codes += std::string(k == 0                      ? ""
                         : k + 1 == unapplied.size() ? " and "
                                                     : ", ") +
             unapplied[k].code;
  }
  out << "  on the schedule's test the deck's " << codes
      << " do not apply (the deck model's cells, steps and floors; the schedule gives the rates "
         "and times), nor --convergence, which refines the deck model; the reaction-rate note "
         "holds as it is\n";
}

std::size_t FieldCheck::warnings() const {
  // count_if returns a signed count that cannot be negative, so the cast keeps its value.
  return static_cast<std::size_t>(
      std::count_if(findings.begin(), findings.end(),
                    [](const Diagnostic& f) { return f.severity == Severity::kWarning; }));
}

nlohmann::ordered_json field_check_json(const std::vector<FieldCheck>& checks,
                                        const std::string& schedule) {
  nlohmann::ordered_json sets = nlohmann::ordered_json::array();
  for (const FieldCheck& c : checks) {
    const double PARTK = c.result.inputs.PARTK;
    sets.push_back({{"data_set", c.data_set},
                    {"calculated_beta", number(c.result.calculated_beta)},
                    {"continued_beta", number(c.result.continued_beta)},
                    {"implied_sor",
                     {{"calculated", number(field_sor(c.result.calculated_beta, PARTK))},
                      {"continued", number(field_sor(c.result.continued_beta, PARTK))}}},
                    {"deck_model_calculated_beta",
                     c.deck_beta ? nlohmann::json(double(*c.deck_beta)) : nlohmann::json()},
                    {"recovered_ester", c.recovered.ester},
                    {"recovered_cover_tracer", c.recovered.C},
                    {"findings", diagnostics_json(c.findings)},
                    {"warnings", warning_messages(c.findings)}});
  }
  nlohmann::ordered_json unapplied = nlohmann::ordered_json::array();
  for (const UnappliedFinding& f : findings_not_applied()) {
    unapplied.push_back({{"code", f.code}, {"why", f.why}});
  }
  return {{"schedule", schedule}, {"data_sets", sets}, {"not_applied", unapplied}};
}

}  // namespace swctt
