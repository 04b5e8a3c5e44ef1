// Findings of what the produced response means: the tail's share of the
// moments, the bias of a short soak, the meaning of RATEK.
#include <cmath>
#include <optional>
#include <string>

#include "check/diagnostics.h"
#include "check/plug_flow.h"
#include "check/rules.h"

namespace swctt {

namespace check_rules {

namespace {

// The share of the continued first moment that the tail supplies; for a
// tail that takes away (a concentration still rising at the end), minus the
// share of the produced moment it takes. None without a produced moment.
std::optional<double> tail_share(float before, float with_tail) {
  const double produced = before, tail = static_cast<double>(with_tail) - produced;
  if (!(produced > 0)) return std::nullopt;
  return tail >= 0 ? tail / (produced + tail) : tail / produced;
}

std::string tail_text(const char* tracer, double share) {
  if (share >= 0) {
    return "the tail continuation supplies " + percent(share) + " of " + tracer + "'s first moment";
  }
  return std::string(tracer) + "'s concentration still rises at the end, and its continuation " +
         "takes away " + percent(-share) + " of its produced first moment";
}

// The dispersion-free test of a layer, with the durations the model runs.
PlugFlowTest plug_flow_test(const DataSetResult& d, const LayerResult& layer, double TSOAK) {
  const double DT = d.inputs.DT;
  PlugFlowTest t;
  t.QINJ = layer.QINJ;
  t.QPROD = layer.QPROD;
  t.TFLOW = layer.facts.NINJ * DT;
  t.TINJ = slug_steps_injected(layer.facts) * DT;
  t.TSOAK = TSOAK;
  t.RATEK = layer.inputs.RATEK;
  t.BETA = layer.BETA;
  return t;
}

// The SOR bias that the dispersion-free relation predicts for a soak of T.
double sor_bias(const DataSetResult& d, const LayerResult& layer, double T) {
  const double beta = plug_flow_beta(plug_flow_test(d, layer, T));
  return sor_of(beta, d.inputs.PARTK) - static_cast<double>(layer.inputs.SOR);
}

// The shortest soak, from T on, whose bias stays within the limit; NaN when
// none of a million days does.
// The soak that brings the dispersion-free SOR bias within `allowed` (below
// 0); NaN when no soak does.
double soak_needed(const DataSetResult& d, const LayerResult& layer, double T, double allowed) {
  return least_holding([&](double soak) { return sor_bias(d, layer, soak) >= allowed; }, T,
                       std::max(1.0, 2 * T));
}

}  // namespace

void check_short_production(const DataSetResult& d, Findings& out) {
  if (!d.summed) return;
  std::vector<std::string> parts;
  std::vector<Figure> figures;
  if (d.continued_beta) {
    const std::optional<double> a = tail_share(d.SUMQA, d.continued_SUMQA);
    const std::optional<double> b = tail_share(d.SUMQB, d.continued_SUMQB);
    if (a && std::fabs(*a) > kTailShareLimit) {
      parts.push_back(tail_text("A", *a));
      figures.push_back({"tail_share_A", *a});
    }
    if (b && std::fabs(*b) > kTailShareLimit) {
      parts.push_back(tail_text("B", *b));
      figures.push_back({"tail_share_B", *b});
    }
  } else {
    // Without a continuation the moments lack whatever the layers still held.
    for (std::size_t i = 0; i < d.layers.size(); ++i) {
      const LayerFacts& f = d.layers[i].facts;
      if (d.layers[i].end != ProductionEnd::kTime || !(f.first_MBTOT > 0)) continue;
      const double share = f.last_MBIN / f.first_MBTOT;
      if (!(share > kTailShareLimit)) continue;
      parts.push_back("layer " + std::to_string(i + 1) + " still held " + percent(share) +
                      " of its tracer when production ended, and the response is not continued");
      figures.push_back({"in_place_share_layer_" + std::to_string(i + 1), share});
    }
  }
  if (parts.empty()) return;
  std::string shares = parts.front();
  for (std::size_t k = 1; k < parts.size(); ++k) shares += "; " + parts[k];
  out.push_back(data_set_finding(
      d, "short-production", Severity::kWarning,
      shares + (d.continued_beta
                    ? " (above 5 %): production ends while the tracer is still coming back, "
                      "and the continued BETA rests on the exponential through the last two "
                      "steps"
                    : ": production ends while the tracer is still coming back, and the "
                      "moments, and with them the calculated BETA, miss what is left"),
      "produce longer: a larger TPROD (now " + figure(d.inputs.TPROD) + " days)", figures));
}

void check_short_soak(const DataSetResult& d, std::size_t i, Findings& out) {
  const LayerResult& layer = d.layers[i];
  if (!(layer.inputs.RATEK > 0) || !(layer.BETA > 0)) return;
  // A slug that runs no step injects nothing (a finding of its own): there
  // is no test whose soak could be short.
  if (!(slug_steps_injected(layer.facts) > 0)) return;
  const double T = std::max(layer.facts.NSOAK, 0) * static_cast<double>(d.inputs.DT);
  const PlugFlowTest test = plug_flow_test(d, layer, T);
  const double beta = plug_flow_beta(test);
  const double sor = sor_of(beta, d.inputs.PARTK);
  const double bias = sor - static_cast<double>(layer.inputs.SOR);
  if (!(bias < -kSorBiasLimit)) return;
  const double flow = slug_flow_time(test);
  // In a data set of one layer the run's own calculated BETA shows what the
  // dispersion adds to the bias; the soak must leave room for that part
  // (taken as the run shows it, whatever the soak).
  std::optional<double> dispersion;
  if (d.layers.size() == 1 && !d.beta_cause && std::isfinite(d.calculated_beta)) {
    dispersion = sor_of(d.calculated_beta, d.inputs.PARTK) - sor;
  }
  const double allowed = -kSorBiasLimit - std::min(dispersion.value_or(0), 0.0);
  const double needed = allowed < 0 ? soak_needed(d, layer, T, allowed) : std::nan("");
  const bool soak_helps = std::isfinite(needed);
  std::string advice =
      soak_helps ? "a soak of at least " + figure(needed) + " days keeps the SOR within 0.01"
                 : std::string(
                       "a shorter slug or faster flow (less time in flow); or fit the "
                       "SOR (swctt fit), whose model holds the dispersion");
  advice +=
      "; or read the SOR off the relation between BETA and the calculated BETA "
      "(docs/apparent-beta.md)";
  std::vector<Figure> figures{{"predicted_beta", beta},
                              {"predicted_sor", sor},
                              {"sor_bias", bias},
                              {"flow_time", flow},
                              {"soak_needed", needed}};
  if (dispersion) figures.push_back({"dispersion_sor_bias", *dispersion});
  out.push_back(layer_finding(
      d, i, "short-soak", Severity::kWarning,
      "the soak (" + figure(T) + " days) is short against the slug's flow time in and out (" +
          figure(flow) +
          " days): the ester hydrolyses while it flows too, and without "
          "dispersion the calculated BETA would be " +
          figure(beta) + " against the layer's " + figure(layer.BETA) + ", SOR " + figure(sor) +
          " against " + figure(layer.inputs.SOR) + " (" + figure(bias) + ")" +
          (dispersion
               ? "; the run, with its dispersion, gives SOR " + figure(sor + *dispersion) + " (" +
                     figure(bias + *dispersion) + "), the dispersion's share " + figure(*dispersion)
               : std::string()) +
          (soak_helps ? ""
                      : "; so much of that bias comes from the hydrolysis during the flow and "
                        "from the dispersion that no soak, however long, brings the SOR within "
                        "0.01 for this slug and rate"),
      advice, figures));
}

}  // namespace check_rules

std::optional<Diagnostic> reaction_note(const DataSetResult& d) {
  for (std::size_t i = 0; i < d.layers.size(); ++i) {
    const LayerResult& layer = d.layers[i];
    if (!(layer.inputs.RATEK > 0)) continue;
    const double ratek = layer.inputs.RATEK, beta = layer.BETA;
    const double total = ratek / (1 + beta);
    return check_rules::layer_finding(
        d, i, "reaction-rate", Severity::kNote,
        "RATEK acts on the ester in the water, so the total ester, in the water and in the "
        "oil, decays at RATEK / (1 + BETA): here " +
            check_rules::figure(ratek) + " / (1 + " + check_rules::figure(beta) +
            ") = " + check_rules::figure(total) + " per day, a half-life of " +
            check_rules::figure(std::log(2.0) / total) + " days",
        "", {{"RATEK", ratek}, {"BETA", beta}, {"total_rate", total}});
  }
  return std::nullopt;
}

}  // namespace swctt
