/*
 * Writes a finished fit or scan as text for people and a fit as JSON for programs. The fit's text
 * and its JSON read the same outcome, so a change to what one reports usually has its counterpart
 * in the other. Values that belong in a deck are narrowed to float before they are shown. The JSON
 * is built in a fixed order: the parameters and the "files" object have to exist before
 * add_uncertainty_json runs, because it adds to both. A scan keeps its failed points in the
 * listing and leaves them out of the search for the best one.
 */
#include "fit/outputs/summary.h"

#include <cmath>
#include <iomanip>
#include <sstream>

#include "fit/outputs/field_report.h"
#include "fit/outputs/headline.h"
#include "fit/outputs/result_files.h"
#include "fit/outputs/uncertainty_files.h"
#include "fit/outputs/uncertainty_report.h"
#include "output/number_text.h"

namespace swctt {

namespace {

using nlohmann::json;

// JSON has no literal for infinity or NaN, so a bound that is infinite, for example, is given as
// null.
json number_or_null(double value) { return std::isfinite(value) ? json(value) : json(nullptr); }

// An absent value and a non-finite one both end as null; a reader of the JSON can't tell them
// apart.
template <typename T>
json optional_json(const std::optional<T>& value) {
  return value ? number_or_null(static_cast<double>(*value)) : json(nullptr);
}

// A fitted value is a real in the deck; show it with the real's own digits.
json deck_value(double value) { return shortest_double(static_cast<float>(value)); }

// Index of the smallest sum of squares among the points that ran, or -1 when there is none. The
// strict comparison keeps the first of equal points: sums 4, 2, 2 give index 1.
int best_point(const std::vector<ScanPoint>& points) {
  int best = -1;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (!points[i].ok) continue;
    if (best < 0 ||
        points[i].sum_of_squares < points[static_cast<std::size_t>(best)].sum_of_squares) {
      best = static_cast<int>(i);
    }
  }
  return best;
}

}  // namespace

std::string progress_line(int iteration, double cost, const std::vector<std::string>& names,
                          const std::vector<double>& x) {
  std::ostringstream line;
  // The manipulators stay set on a stream, so defaultfloat ends the scientific format before the
  // values follow.
  line << "iteration " << std::setw(3) << iteration << "  cost " << std::scientific
       << std::setprecision(6) << cost << std::defaultfloat;
  // Stops at the shorter of the two lists, so a value without a name is left out instead of read
  // past the end.
  for (std::size_t j = 0; j < x.size() && j < names.size(); ++j) {
    line << "  " << names[j] << " " << shortest_text(static_cast<float>(x[j]));
  }
  return line.str();
}

void print_fit_summary(std::ostream& out, const FitOutcome& outcome) {
  // Without a fit nothing is printed, not even the fitted run.
  if (!outcome.fit) return;
  const FitResult& fit = *outcome.fit;
  for (const SorHeadline& headline : sor_headlines(outcome)) {
    out << headline_text(headline) << '\n';
    if (const std::string below = linearised_text(headline); !below.empty()) out << below << '\n';
  }
  // A reason in `undetermined` takes the place of the convergence line, since a converged solver
  // means little when the data fix no value.
  if (!fit.undetermined.empty()) {
    out << "the data determine nothing: " << fit.undetermined << " (the solver: " << fit.termination
        << ")\n";
  } else {
    out << (fit.converged ? "converged: " : "did not converge: ") << fit.termination << '\n';
  }
  out << "fitted values, with 95 % intervals:\n";
  for (const FittedValue& v : fit.values) {
    // std::left stays in force until changed while setw holds for one item, hence std::right
    // straight after the name.
    out << "  " << std::left << std::setw(8) << v.parameter.name << std::right << ' '
        << shortest_text(static_cast<float>(v.value));
    // The standard error decides whether there is an interval; v.low and v.high are read only when
    // it is set.
    if (v.standard_error) {
      out << "   " << interval_text(v.low, v.high) << "   (standard error "
          << significant_text(*v.standard_error, 3) << ")";
      if (v.interval_clipped) out << "   interval cut at the bounds";
    }
    if (v.at_bound) out << "   at its bound";
    out << '\n';
  }
  if (!fit.covariance_note.empty()) out << "  no intervals: " << fit.covariance_note << '\n';
  // With weights the residuals are scaled, so the RMS is no longer in the unit of the data and the
  // line says so.
  out << "residual RMS: " << significant_text(fit.rms, 4)
      << (outcome.spec.weights.kind == WeightSpec::Kind::kNone ? "" : " (scaled residuals)");
  for (const Tracer tracer : kMeasuredTracers) {
    if (const auto rms = tracer_rms(outcome, tracer)) {
      out << "; " << tracer_name(tracer) << " " << significant_text(*rms, 4);
    }
  }
  out << '\n';
  out << "iterations: " << fit.iterations << ", forward runs: " << outcome.forward_runs << '\n';
  const DataSetResult& run = outcome.fitted_run;
  // A cause stands in for the BETA values: when it is set, neither BETA nor the SOR implied by it
  // is printed.
  if (run.beta_cause) {
    out << "fitted run: " << *run.beta_cause << '\n';
  } else {
    out << "fitted run: calculated BETA " << shortest_text(run.calculated_beta);
    if (run.continued_beta) out << ", continued BETA " << shortest_text(*run.continued_beta);
    if (const auto sor = run_implied_sor(run)) {
      out << " (SOR " << significant_text(*sor, 5) << " from BETA / (PARTK + BETA))";
    }
    out << '\n';
  }
  print_field_summary(out, outcome);
}

json fit_json(const FitOutcome& outcome) {
  json j;
  j["deck"] = outcome.spec.deck_name;
  j["data"] = outcome.spec.data_name;
  if (outcome.spec.schedule_name) j["schedule"] = *outcome.spec.schedule_name;
  j["data_set"] = 1;
  j["free"] = outcome.free;
  j["weights"] = {{"CA", outcome.weights.a}, {"CB", outcome.weights.b}, {"CC", outcome.weights.c}};
  j["measured_values"] = {{"CA", outcome.data.count(Tracer::kA)},
                          {"CB", outcome.data.count(Tracer::kB)},
                          {"CC", outcome.data.count(Tracer::kC)}};
  // When this is false the keys from "converged" to "parameters" are absent, not null; the keys
  // after that block are written either way.
  j["fitted"] = outcome.fit.has_value();
  if (outcome.fit) {
    const FitResult& fit = *outcome.fit;
    j["converged"] = fit.converged;
    j["determined"] = fit.undetermined.empty();
    if (!fit.undetermined.empty()) j["undetermined"] = fit.undetermined;
    j["termination"] = fit.termination;
    j["iterations"] = fit.iterations;
    j["forward_runs"] = outcome.forward_runs;
    j["residuals"] = fit.residuals;
    j["initial_cost"] = fit.initial_cost;
    j["cost"] = fit.cost;
    j["residual_rms"] = fit.rms;
    j["confidence_level"] = 0.95;
    // A quantile of zero or less stands for none and becomes null.
    j["t_quantile"] = fit.t > 0 ? json(fit.t) : json(nullptr);
    if (!fit.covariance_note.empty()) j["covariance_note"] = fit.covariance_note;
    json parameters = json::array();
    for (const FittedValue& v : fit.values) {
      json p;
      p["name"] = v.parameter.name;
      // Layer 0 marks a value that belongs to no single layer.
      p["layer"] = v.parameter.layer == 0 ? json(nullptr) : json(v.parameter.layer);
      p["start"] = deck_value(v.parameter.start);
      p["value"] = deck_value(v.value);
      p["lower"] = number_or_null(v.parameter.lower);
      p["upper"] = number_or_null(v.parameter.upper);
      p["standard_error"] = optional_json(v.standard_error);
      p["interval"] = v.standard_error ? json::array({v.low, v.high}) : json(nullptr);
      p["interval_clipped"] = v.interval_clipped;
      p["at_bound"] = v.at_bound;
      parameters.push_back(p);
    }
    j["parameters"] = parameters;
  }
  j["sor"] = sor_json(outcome);
  json rms;
  for (const Tracer tracer : kMeasuredTracers) {
    rms[tracer_name(tracer)] = optional_json(tracer_rms(outcome, tracer));
  }
  j["rms"] = rms;
  const DataSetResult& run = outcome.fitted_run;
  j["fitted_run"] = {
      {"calculated_beta",
       run.beta_cause ? json(nullptr) : json(shortest_double(run.calculated_beta))},
      {"continued_beta",
       run.continued_beta ? json(shortest_double(*run.continued_beta)) : json(nullptr)},
      {"implied_sor", optional_json(run_implied_sor(run))}};
  const std::string& prefix = outcome.prefix;
  // Made as an object before anything is added: add_uncertainty_json leaves out its file names
  // when "files" is absent.
  j["files"] = json::object();
  const std::vector<ResultFile> fit_files =
      fit_result_files(outcome.spec.schedule_name.has_value());
  const std::vector<ResultFile> files = outcome.png ? with_png_files(fit_files) : fit_files;
  for (const ResultFile& file : files) {
    // The JSON file has an empty key and so doesn't list itself.
    if (!file.key.empty()) j["files"][file.key] = prefix + file.suffix;
  }
  add_field_json(j, outcome);
  if (outcome.uncertainty) add_uncertainty_json(j, *outcome.uncertainty, prefix);
  // add_uncertainty_json has listed these files without PNGs. This pass sets the same keys to the
  // same names and adds the PNG ones; like that function it lists nothing when the uncertainty was
  // skipped.
  if (outcome.png && outcome.uncertainty && outcome.uncertainty->skipped.empty()) {
    for (const ResultFile& file : with_png_files(uncertainty_files(outcome.uncertainty->request))) {
      j["files"][file.key] = prefix + file.suffix;
    }
  }
  return j;
}

void print_scan_summary(std::ostream& out, const ScanGrid& grid,
                        const std::vector<ScanPoint>& points) {
  out << "scan of " << grid.parameter.name << ": value, residual RMS\n";
  for (const ScanPoint& p : points) {
    out << "  " << std::left << std::setw(10) << shortest_text(static_cast<float>(p.value))
        << std::right << ' ' << (p.ok ? significant_text(p.rms, 5) : "failed: " + p.failure)
        << '\n';
  }
  const int best = best_point(points);
  // With every point failed, or none given, best is -1 and the line is left out.
  if (best >= 0) {
    out << "smallest misfit at " << grid.parameter.name << " = "
        << shortest_text(static_cast<float>(points[static_cast<std::size_t>(best)].value)) << '\n';
  }
}

}  // namespace swctt
