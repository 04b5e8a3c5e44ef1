/*
 * Reports the uncertainty of the fitted values, as text and as an "uncertainty" object added to
 * the fit's JSON. Both ways take the profiles, the Monte Carlo ensemble and the posterior in turn,
 * each with its own helper. The helpers for the ensemble and the posterior read them without a
 * test, so the two public functions check first that they are there. Profiles refer to fitted
 * values by index, and summaries, shares and autocorrelation times are matched to names by
 * position, so these lists must keep one order.
 */
#include "fit/outputs/uncertainty_report.h"

#include <cmath>
#include <iomanip>

#include "fit/outputs/uncertainty_files.h"
#include "output/number_text.h"

namespace swctt {

namespace {

using nlohmann::json;

// Significant digits of the values in the tables and of the profile ends; standard deviations get
// three.
constexpr int kDigits = 5;
// setw pads but never cuts: a longer name is printed whole and pushes its row to the right.
constexpr int kNameWidth = 8;
// Room for five digits with sign, point and leading zeros, such as -0.0012345, and a gap before
// it.
constexpr int kColumn = 11;

// Infinity and NaN have no form in JSON and become null.
json number_or_null(double value) { return std::isfinite(value) ? json(value) : json(nullptr); }

// Null therefore means either no value or one that is not finite.
json optional_number(const std::optional<double>& value) {
  return value ? number_or_null(*value) : json(nullptr);
}

// A profile end that was not found is shown as a question mark, so the line keeps its shape.
std::string end_text(const std::optional<double>& end) {
  return end ? significant_text(*end, kDigits) : std::string("?");
}

// A normal input is drawn within its permitted range, so the range is named with it; for a uniform
// one its own limits say enough.
std::string distribution_text(const UncertainValue& input) {
  const InputDistribution& d = input.distribution;
  if (d.shape() == InputDistribution::Shape::kUniform) return "uniform " + d.text();
  return "normal " + d.text() + ", kept to " + input.range.text();
}

// Lines of a table of summaries: a header, then one line per value.
void print_summaries(std::ostream& out, const std::vector<std::string>& names,
                     const std::vector<Summary>& summaries) {
  out << "    " << std::left << std::setw(kNameWidth) << "value" << std::right;
  // These heads are fixed text while the row below loops over the stored percentiles. A change to
  // kSummaryPercentiles has to be made here too, or the columns are mislabelled.
  for (const char* head : {"mean", "SD", "P5", "P10", "P50", "P90", "P95"}) {
    out << std::setw(kColumn) << head;
  }
  out << '\n';
  // Stops at the shorter list, so a summary without a name is not printed.
  for (std::size_t j = 0; j < summaries.size() && j < names.size(); ++j) {
    const Summary& s = summaries[j];
    out << "    " << std::left << std::setw(kNameWidth) << names[j] << std::right
        << std::setw(kColumn) << significant_text(s.mean, kDigits) << std::setw(kColumn)
        << significant_text(s.sd, 3);
    for (const double p : s.percentiles) out << std::setw(kColumn) << significant_text(p, kDigits);
    out << '\n';
  }
}

json summary_json(const Summary& s) {
  json j;
  j["count"] = s.count;
  j["mean"] = s.mean;
  j["sd"] = s.sd;
  for (std::size_t k = 0; k < kSummaryPercentiles.size(); ++k) {
    std::string key = "p";
    // The cast makes 10 the key "p10" and not "p10.000000". It also drops a fraction, so two
    // percentiles such as 2 and 2.5 would share a key.
    key += std::to_string(static_cast<int>(kSummaryPercentiles[k]));
    j[key] = s.percentiles[k];
  }
  return j;
}

json summaries_json(const std::vector<std::string>& names, const std::vector<Summary>& summaries) {
  // Made as an object at the start, so no summaries give {} and not null.
  json j = json::object();
  for (std::size_t k = 0; k < summaries.size() && k < names.size(); ++k) {
    j[names[k]] = summary_json(summaries[k]);
  }
  return j;
}

// Describes the noise as one source for the list of what was drawn. The levels are optional:
// without them the text ends after the kind of noise.
std::string noise_text(const UncertaintyResult& result) {
  std::string text = result.request.noise == NoiseModel::kNormal
                         ? "normal noise at the residual level"
                         : "resampled residuals";
  std::string levels;
  for (const auto& [tracer, level] : result.noise_levels) {
    // The separator goes before each level but the first, so none is left at the end.
    levels += std::string(levels.empty() ? "" : ", ") + tracer_name(tracer) + " " +
              significant_text(level, 3);
  }
  return "data noise (" + text + (levels.empty() ? "" : "; SD " + levels) + ")";
}

void print_profiles(std::ostream& out, const UncertaintyResult& result) {
  // The level is a fraction: 0.95 is printed as 95.
  out << "  " << significant_text(100 * result.level, 3)
      << " % intervals, linearised and profile (the other values fitted again at every point):\n";
  for (const ProfileInterval& p : result.profiles) {
    // p.index must be a valid place in result.linear; the linearised interval printed beside the
    // profile comes from there.
    const FittedValue& v = result.linear[p.index];
    out << "    " << std::left << std::setw(kNameWidth) << p.name << std::right << ' '
        << (v.standard_error ? interval_text(v.low, v.high)
                             : std::string("(no linearised interval)"))
        << "   profile " << end_text(p.low) << " .. " << end_text(p.high);
    // One note serves both ends and doesn't say which of them met the bound; the JSON names each
    // end.
    if (p.low_end == ProfileEnd::kAtBound || p.high_end == ProfileEnd::kAtBound) {
      out << "   (reaches the bound)";
    }
    out << '\n';
    // The quarter is not tested here: the flag arrives already decided, so this wording and that
    // test have to change together.
    if (p.disagrees) {
      out << "    the two intervals of " << p.name
          << " differ by more than a quarter of the linearised width: the model is not linear "
             "over the interval, and the profile interval is the one to trust\n";
    }
  }
}

void print_ensemble(std::ostream& out, const UncertaintyResult& result) {
  const UncertaintyRequest& request = result.request;
  const EnsembleResult& ensemble = *result.ensemble;
  out << "  Monte Carlo, " << request.draws << " draws of ";
  std::string sources;
  // Data noise counts as a source only with the bootstrap, and it then comes first; the inputs
  // follow in the order of the request.
  if (request.bootstrap) sources = noise_text(result);
  for (const UncertainValue& input : request.inputs) {
    sources += (sources.empty() ? "" : ", ") + input.name + " (" + distribution_text(input) + ")";
  }
  out << sources << ", each fitted again from the best fit";
  // The extra refits are mentioned only when other optima were found. One reads "the other
  // optimum", three read "each of the 3 other optima".
  if (result.other_optima > 0) {
    out << " and from "
        << (result.other_optima == 1
                ? std::string("the other optimum")
                : "each of the " + std::to_string(result.other_optima) + " other optima")
        << ", the refit of least cost kept (" << ensemble.all.changed_optimum
        << " draws changed optimum)";
  }
  out << "; " << ensemble.all.failed << " failed:\n";
  print_summaries(out, result.names, ensemble.all.summaries);
  for (std::size_t j = 0; j < result.names.size(); ++j) {
    // With a single source its share says nothing, so the lines are left out. The test doesn't
    // depend on j and ends the loop on its first pass.
    if (ensemble.source_labels.size() < 2) break;
    out << "    share of the variance of " << result.names[j] << ":";
    for (std::size_t s = 0; s < ensemble.source_labels.size(); ++s) {
      // Shares are stored by fitted value first and source second.
      out << (s == 0 ? " " : ", ") << ensemble.source_labels[s] << ' '
          << percent_text(ensemble.shares[j][s]);
    }
    out << " (from " << request.draws << " draws of each source alone)\n";
  }
}

void print_posterior(std::ostream& out, const UncertaintyResult& result) {
  const PosteriorResult& posterior = *result.posterior;
  const ChainDiagnostics& d = posterior.diagnostics;
  out << "  posterior, " << posterior.walkers << " walkers x " << posterior.steps
      << " steps (flat within the bounds";
  // The priors are listed in one sentence: flat for the fitted values, then the distribution of
  // each uncertain input.
  for (const UncertainValue& input : result.request.inputs) {
    out << "; " << input.name << " " << distribution_text(input);
  }
  for (const auto& [tracer, sd] : posterior.residual_sd) {
    // An empty SD means that it was not given but estimated along with the fit.
    out << "; residual SD of " << tracer_name(tracer) << " "
        << (sd ? significant_text(*sd, 4) : std::string("estimated"));
  }
  out << "): burn-in " << d.burn_in << " steps, thinned by " << d.thin << ", " << posterior.kept
      << " samples kept; acceptance " << significant_text(d.acceptance_mean, 3) << " ("
      << significant_text(d.acceptance_min, 3) << " .. " << significant_text(d.acceptance_max, 3)
      << "); autocorrelation times";
  // tau[j] belongs to posterior.names[j]; there must be at least as many names as times.
  for (std::size_t j = 0; j < d.tau.size(); ++j) {
    // Without a window the chain was too short to settle the autocorrelation time, so the number
    // is given as a lower limit.
    out << (j == 0 ? " " : ", ") << posterior.names[j] << ' '
        << (d.tau[j].window_found ? "" : ">= ") << significant_text(d.tau[j].tau, 3);
  }
  out << " steps:\n";
  print_summaries(out, posterior.names, posterior.summaries);
}

// v must be the fitted value that p.index refers to; the two intervals stand side by side in the
// object.
json profile_json(const ProfileInterval& p, const FittedValue& v) {
  json j;
  j["name"] = p.name;
  // Always two entries: an end that was not found is null, and "ends" tells why the search stopped
  // on each side.
  j["interval"] = json::array({optional_number(p.low), optional_number(p.high)});
  j["ends"] = {{"low", profile_end_name(p.low_end)}, {"high", profile_end_name(p.high_end)}};
  j["linearised"] = v.standard_error ? json::array({v.low, v.high}) : json(nullptr);
  j["disagrees"] = p.disagrees;
  j["best_sum_of_squares"] = p.best_sum_of_squares;
  j["threshold"] = p.threshold;
  j["refits"] = p.refits;
  if (!p.note.empty()) j["note"] = p.note;
  json curve = json::array();
  // Each braced pair becomes an inner array, [value, sum of squares].
  for (const ProfilePoint& point : p.curve) curve.push_back({point.value, point.sum_of_squares});
  j["curve"] = curve;
  return j;
}

json input_json(const UncertainValue& input) {
  const InputDistribution& d = input.distribution;
  json j;
  j["name"] = input.name;
  // Layer 0 means no layer and is written as null, as for the fitted parameters.
  j["layer"] = input.layer == 0 ? json(nullptr) : json(input.layer);
  // Through float first, so 0.3 is written as 0.3 and not as 0.30000001192092896.
  j["deck_value"] = shortest_double(static_cast<float>(input.deck_value));
  j["range"] = input.range.text();
  // The two shapes have different keys: "low" and "high" for a uniform input, "truncated_to_range"
  // for a normal one. A reader should look at "distribution" first; mean and SD are there for
  // both.
  if (d.shape() == InputDistribution::Shape::kUniform) {
    j["distribution"] = "uniform";
    j["low"] = d.low();
    j["high"] = d.high();
  } else {
    j["distribution"] = "normal";
    j["truncated_to_range"] = true;
  }
  j["mean"] = d.mean();
  j["sd"] = d.sd();
  return j;
}

json ensemble_json(const UncertaintyResult& result) {
  const EnsembleResult& ensemble = *result.ensemble;
  const UncertaintyRequest& request = result.request;
  json j;
  j["draws"] = request.draws;
  j["sources"] = ensemble.source_labels;
  // Null says that the data were not varied; "noise_level" is then absent altogether.
  j["noise"] = request.bootstrap
                   ? json(request.noise == NoiseModel::kNormal ? "normal" : "residuals")
                   : json(nullptr);
  if (request.bootstrap) {
    json levels = json::object();
    for (const auto& [tracer, level] : result.noise_levels) levels[tracer_name(tracer)] = level;
    j["noise_level"] = levels;
  }
  j["failed"] = ensemble.all.failed;
  j["other_optima"] = result.other_optima;
  j["changed_optimum"] = ensemble.all.changed_optimum;
  j["summary"] = summaries_json(result.names, ensemble.all.summaries);
  // Written for a single source too, unlike the lines of the text report. The outer key is the
  // fitted value, the inner one the source.
  json shares = json::object();
  for (std::size_t v = 0; v < result.names.size(); ++v) {
    json share = json::object();
    for (std::size_t s = 0; s < ensemble.source_labels.size(); ++s) {
      share[ensemble.source_labels[s]] = ensemble.shares[v][s];
    }
    shares[result.names[v]] = share;
  }
  j["variance_share"] = shares;
  // The runs in which one source was varied by itself, the basis of the shares above.
  json alone = json::array();
  for (const EnsembleRun& run : ensemble.sources) {
    alone.push_back({{"source", run.sources.label},
                     {"failed", run.failed},
                     {"summary", summaries_json(result.names, run.summaries)}});
  }
  j["alone"] = alone;
  return j;
}

json posterior_json(const PosteriorResult& posterior) {
  const ChainDiagnostics& d = posterior.diagnostics;
  json j;
  j["walkers"] = posterior.walkers;
  j["steps"] = posterior.steps;
  j["values"] = posterior.names;
  j["burn_in"] = d.burn_in;
  j["thin"] = d.thin;
  j["kept"] = posterior.kept;
  j["acceptance"] = {
      {"mean", d.acceptance_mean}, {"min", d.acceptance_min}, {"max", d.acceptance_max}};
  json tau = json::object();
  // Keyed by name, with the time in steps. When "window_found" is false the time is a lower limit,
  // which the text report shows as ">=".
  for (std::size_t k = 0; k < d.tau.size(); ++k) {
    tau[posterior.names[k]] = {{"steps", d.tau[k].tau},
                               {"window", d.tau[k].window},
                               {"window_found", d.tau[k].window_found},
                               {"standard_error", d.tau[k].standard_error}};
  }
  j["autocorrelation_time"] = tau;
  json sd = json::object();
  for (const auto& [tracer, given] : posterior.residual_sd) {
    // A number when the SD was given, else the string "estimated"; a reader has to expect both
    // types.
    sd[tracer_name(tracer)] = given ? json(*given) : json("estimated");
  }
  j["residual_sd"] = sd;
  j["summary"] = summaries_json(posterior.names, posterior.summaries);
  json warnings = json::array();
  // Just the message of each warning is passed on.
  for (const ChainWarning& w : d.warnings) warnings.push_back(w.message);
  j["warnings"] = warnings;
  return j;
}

}  // namespace

void print_uncertainty(std::ostream& out, const UncertaintyResult& result) {
  // A skipped run has nothing to report but its reason, so the seed and the sections are left out.
  if (!result.skipped.empty()) {
    out << "no uncertainty of the fitted values: " << result.skipped << '\n';
    return;
  }
  out << "uncertainty of the fitted values (seed " << result.request.seed << "):\n";
  // Each section is printed only when its part was run; this is the check that the helpers rely
  // on.
  if (!result.profiles.empty()) print_profiles(out, result);
  if (result.ensemble) print_ensemble(out, result);
  if (result.posterior) print_posterior(out, result);
  for (const std::string& warning : result.warnings) out << "  warning: " << warning << '\n';
}

// Adds to the JSON that fit_json has begun, so it has to run after "parameters" and "files" are in
// place. Both are tested for, and what is absent is passed over.
void add_uncertainty_json(json& fit, const UncertaintyResult& result, const std::string& prefix) {
  for (const ProfileInterval& p : result.profiles) {
    // The index test matters: assigning past the end of a JSON array would make it longer, with
    // null entries in between.
    if (fit.contains("parameters") && p.index < fit["parameters"].size()) {
      fit["parameters"][p.index]["profile_interval"] =
          json::array({optional_number(p.low), optional_number(p.high)});
    }
  }
  json u;
  // The reason is added to the object, not put in its place: seed, level and the other keys follow
  // also for a skipped run.
  if (!result.skipped.empty()) u["skipped"] = result.skipped;
  u["seed"] = result.request.seed;
  u["level"] = result.level;
  json profiles = json::array();
  for (const ProfileInterval& p : result.profiles) {
    profiles.push_back(profile_json(p, result.linear[p.index]));
  }
  u["profile"] = profiles;
  json inputs = json::array();
  for (const UncertainValue& input : result.request.inputs) inputs.push_back(input_json(input));
  u["uncertain_inputs"] = inputs;
  // Null for a part that was not run, so the key is there in either case.
  u["monte_carlo"] = result.ensemble ? ensemble_json(result) : json(nullptr);
  u["posterior"] = result.posterior ? posterior_json(*result.posterior) : json(nullptr);
  u["warnings"] = result.warnings;
  fit["uncertainty"] = u;
  // A skipped run names no files. The return stands after "uncertainty" is set, so the reason
  // still reaches the reader.
  if (!result.skipped.empty() || !fit.contains("files")) return;
  // Names without PNGs; fit_json adds those afterwards when they are wanted.
  for (const ResultFile& file : uncertainty_files(result.request)) {
    fit["files"][file.key] = prefix + file.suffix;
  }
}

}  // namespace swctt
