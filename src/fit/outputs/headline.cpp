/*
 * Builds the leading result of a fit, one headline per SOR line, as text and as JSON.
 * sor_headlines() matches each line to its free value and, when an uncertainty run is there,
 * attaches the percentiles of that value. The text functions and sor_json() then read the
 * headline: with percentiles these lead and the linearised interval comes second, without them the
 * interval leads.
 */
#include "fit/outputs/headline.h"

#include "output/number_text.h"

namespace swctt {

namespace {

using nlohmann::json;

constexpr int kDigits = 5;

std::string sor_label(const SorLine& line) {
  return line.layer == 0 ? std::string("SOR") : "SOR of layer " + std::to_string(line.layer);
}

// Gives "a", "a and b" or "a, b and c". The first item is tested before the last, so a lone item
// gets no "and".
std::string and_list(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t k = 0; k < items.size(); ++k) {
    text += (k == 0 ? "" : k + 1 == items.size() ? " and " : ", ") + items[k];
  }
  return text;
}

// The free value of the SOR line, if it was fitted.
std::optional<std::size_t> free_index(const FitOutcome& outcome, const SorLine& line) {
  if (!outcome.fit || !line.fitted) return std::nullopt;
  const std::vector<FittedValue>& values = outcome.fit->values;
  // Both kind and layer must match, since the SORs of several layers share one kind. The index
  // found here also picks the summary and the variance shares, so those lists must keep the order
  // of the fitted values.
  for (std::size_t j = 0; j < values.size(); ++j) {
    if (values[j].parameter.kind == ParameterKind::kSor && values[j].parameter.layer == line.layer)
      return j;
  }
  return std::nullopt;
}

// Fills the spread by position and leaves the shares empty; they are added just for Monte Carlo
// results.
SorSpread spread_of(const Summary& s, std::string method) {
  // kSummaryPercentiles: 5, 10, 50, 90, 95.
  return {std::move(method),
          s.percentiles[0],
          s.percentiles[1],
          s.percentiles[2],
          s.percentiles[3],
          s.percentiles[4],
          {}};
}

std::optional<SorSpread> spread(const UncertaintyResult& u, std::size_t j) {
  // The ensemble goes before the posterior when both are there. The size test keeps j within the
  // summaries.
  if (u.ensemble && u.ensemble->all.summaries.size() > j) {
    const EnsembleResult& e = *u.ensemble;
    // Failed draws are not counted: 1000 draws with 12 failed read as 988.
    const std::size_t ok = e.all.draws.size() - e.all.failed;
    SorSpread s = spread_of(e.all.summaries[j], "Monte Carlo, " + std::to_string(ok) +
                                                    " draws of " + and_list(e.source_labels));
    // Stops at the shorter of labels and shares. The row is tested before it is indexed, so
    // missing shares leave the list empty and the headline drops that clause.
    for (std::size_t k = 0;
         k < e.source_labels.size() && j < e.shares.size() && k < e.shares[j].size(); ++k) {
      s.shares.emplace_back(e.source_labels[k], e.shares[j][k]);
    }
    return s;
  }
  if (u.posterior && u.posterior->summaries.size() > j) {
    return spread_of(u.posterior->summaries[j],
                     "posterior, " + std::to_string(u.posterior->kept) + " samples");
  }
  return std::nullopt;
}

std::string interval(double low, double high) {
  return significant_text(low, kDigits) + " .. " + significant_text(high, kDigits);
}

}  // namespace

std::vector<SorHeadline> sor_headlines(const FitOutcome& outcome) {
  std::vector<SorHeadline> headlines;
  for (const SorLine& line : sor_lines(outcome)) {
    SorHeadline h{line, std::nullopt};
    const std::optional<std::size_t> j = free_index(outcome, line);
    // A reason in "skipped" means the uncertainty run gave no result, so the headline falls back
    // on the linearised interval.
    if (j && outcome.uncertainty && outcome.uncertainty->skipped.empty()) {
      h.spread = spread(*outcome.uncertainty, *j);
    }
    headlines.push_back(std::move(h));
  }
  return headlines;
}

std::string headline_text(const SorHeadline& h) {
  std::string text = sor_label(h.line) + ": ";
  if (!h.spread) {
    text += shortest_text(static_cast<float>(h.line.value));
    // The order matters: a value that was not fitted says so, and just a fitted one can be
    // reported as lacking an interval.
    if (!h.line.fitted) return text + " (not fitted)";
    if (!h.line.low) return text + " (no interval)";
    return text + " (95 % interval " + interval_text(*h.line.low, *h.line.high) +
           ", linearised; it holds the deck's other values exact)";
  }
  const SorSpread& s = *h.spread;
  text += "P50 " + significant_text(s.p50, kDigits) + ", P5-P95 " + interval(s.p5, s.p95) +
          ", P10-P90 " + interval(s.p10, s.p90) + " (" + s.method;
  if (!s.shares.empty()) {
    text += "; shares of the variance:";
    for (std::size_t k = 0; k < s.shares.size(); ++k) {
      // Shares are stored as fractions: 0.625 is printed as 62.5 %.
      text += std::string(k == 0 ? " " : ", ") + s.shares[k].first + " " +
              significant_text(100 * s.shares[k].second, 3) + " %";
    }
  }
  return text + ")";
}

std::string linearised_text(const SorHeadline& h) {
  // Without a spread, the headline already shows the best value and its interval, so this second
  // line would repeat them.
  if (!h.spread) return "";
  std::string text = "  best fit " + shortest_text(static_cast<float>(h.line.value));
  if (h.line.low) {
    text += ", linearised 95 % interval " + interval_text(*h.line.low, *h.line.high) +
            " (the data noise alone, at the optimum; the deck's other values exact)";
  }
  return text;
}

json sor_json(const FitOutcome& outcome) {
  json sor = json::array();
  for (const SorHeadline& h : sor_headlines(outcome)) {
    const SorLine& line = h.line;
    // Layer 0 becomes null, as it stands for an SOR not tied to one layer. "interval" stays the
    // linearised one even when percentiles are present.
    json one{{"layer", line.layer == 0 ? json(nullptr) : json(line.layer)},
             {"value", shortest_double(static_cast<float>(line.value))},
             {"fitted", line.fitted},
             {"interval", line.low ? json::array({*line.low, *line.high}) : json(nullptr)}};
    // The percentile keys are absent without a spread. Results from a posterior carry no shares,
    // and "shares" is then an empty object.
    if (h.spread) {
      const SorSpread& s = *h.spread;
      one["p50"] = s.p50;
      one["p5_p95"] = json::array({s.p5, s.p95});
      one["p10_p90"] = json::array({s.p10, s.p90});
      one["method"] = s.method;
      json shares = json::object();
      for (const auto& [source, share] : s.shares) shares[source] = share;
      one["shares"] = shares;
    }
    sor.push_back(one);
  }
  return sor;
}

}  // namespace swctt
