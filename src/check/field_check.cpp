#include "check/field_check.h"

#include <cmath>

#include "field/field_beta.h"
#include "output/number_text.h"
#include "state/shown_text.h"

namespace swctt {

namespace {

std::string percent(double share) { return significant_text(100 * share, 3) + " %"; }

std::string beta_text(const std::optional<double>& beta, double PARTK) {
  if (!beta) return "none";
  const std::optional<double> sor = field_sor(beta, PARTK);
  return significant_text(*beta, 7) + " (SOR = " + (sor ? significant_text(*sor, 7) : "undefined") +
         ")";
}

nlohmann::json number(const std::optional<double>& v) {
  return v && std::isfinite(*v) ? nlohmann::json(*v) : nlohmann::json();
}

}  // namespace

std::vector<FieldCheck> check_field(const std::vector<DeckValues>& decks, const Schedule& schedule,
                                    const CheckOutcome& outcome) {
  std::vector<FieldCheck> checks;
  for (std::size_t i = 0; i < decks.size(); ++i) {
    FieldCheck c;
    c.data_set = static_cast<int>(i + 1);
    FieldSettings settings;
    settings.production_step = decks[i].data_set.DT;
    c.result = run_field_model(decks[i], schedule, settings);
    for (const CheckedDataSet& d : outcome.data_sets) {
      if (d.result.number == c.data_set && !d.result.refused && !d.result.beta_cause) {
        c.deck_beta = d.result.calculated_beta;
      }
    }
    double injected_A = 0, injected_C = 0, produced_AB = 0, produced_C = 0;
    for (const FieldLayerResult& layer : c.result.layers) {
      const FieldBalance& b = layer.balances.back();
      injected_A += b.injected_A;
      injected_C += b.injected_C;
      produced_AB += b.produced_A + b.produced_B;
      produced_C += b.produced_C;
    }
    c.recovered_ester = injected_A > 0 ? produced_AB / injected_A : 0;
    c.recovered_C = injected_C > 0 ? produced_C / injected_C : 0;
    const auto short_of = [&](double share, const char* tracer) {
      c.warnings.push_back("the production brings back " + percent(share) + " of the injected " +
                           tracer + ": the continued BETA rests on a long extrapolated tail");
    };
    if (injected_A > 0 && c.recovered_ester < kFieldRecoveryWarned)
      short_of(c.recovered_ester, "ester (as A or B)");
    if (injected_C > 0 && c.recovered_C < kFieldRecoveryWarned)
      short_of(c.recovered_C, "cover tracer");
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
    out << "    produced back: " << percent(c.recovered_ester) << " of the ester (as A or B), "
        << percent(c.recovered_C) << " of the cover tracer\n";
    for (const std::string& w : c.warnings) {
      out << "data set " << c.data_set << ", field model: warning " << w << '\n';
    }
  }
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
                    {"recovered_ester", c.recovered_ester},
                    {"recovered_cover_tracer", c.recovered_C},
                    {"warnings", c.warnings}});
  }
  return {{"schedule", schedule}, {"data_sets", sets}};
}

}  // namespace swctt
