/*
 * Reports a fit to people and to programs: the lines before it starts, one line per start, the
 * closing summary, and the matching JSON keys. No state is kept between calls; identifiability and
 * diagnostics are worked out from the outcome again wherever they are needed. Text and JSON take
 * their warnings from the same helper, so both list them in the same order. Starts are stored from
 * 0 and shown from 1 throughout.
 */
#include "fit/outputs/field_report.h"

#include <iomanip>
#include <sstream>

#include "fit/data/date_time.h"
#include "fit/data/time_axis.h"
#include "fit/outputs/diagnostics_report.h"
#include "fit/solving/identifiability.h"
#include "fit/solving/staged_fit.h"
#include "output/number_text.h"
#include "state/shown_text.h"

namespace swctt {

namespace {

using nlohmann::json;

// Names and values are paired by index, up to the shorter list. The cast to float shows each value
// at the precision the model runs with, without the trailing digits of a double.
std::string values_text(const std::vector<std::string>& names, const std::vector<double>& x) {
  std::string text;
  for (std::size_t j = 0; j < names.size() && j < x.size(); ++j) {
    text += (text.empty() ? "" : " ") + names[j] + " " + shortest_text(static_cast<float>(x[j]));
  }
  return text;
}

json values_json(const std::vector<std::string>& names, const std::vector<double>& x) {
  // Starting from an object makes an empty list come out as {} and not as null.
  json values = json::object();
  for (std::size_t j = 0; j < names.size() && j < x.size(); ++j) {
    values[names[j]] = shortest_double(static_cast<float>(x[j]));
  }
  return values;
}

// The warnings of the whole fit: the deck's and the data's, then those of
// the fitted values.
std::vector<std::string> all_warnings(const FitOutcome& outcome, const Identifiability& id) {
  // The outcome's own warnings come first, then those on identifiability, then the diagnostics.
  // The diagnostics need a fit to say anything, and the callers check for one before they get
  // here.
  std::vector<std::string> warnings = outcome.warnings;
  warnings.insert(warnings.end(), id.warnings.begin(), id.warnings.end());
  const FitDiagnostics diagnostics = fit_diagnostics(outcome);
  warnings.insert(warnings.end(), diagnostics.warnings.begin(), diagnostics.warnings.end());
  return warnings;
}

void print_correlation(std::ostream& out, const Identifiability& id) {
  // A single value correlates just with itself, so a table starts at two. This also covers an
  // empty matrix.
  if (id.correlation.size() < 2) return;
  // A cell such as "-0.123" takes six characters, so a width of 8 keeps columns apart; a name of
  // ten characters widens them to 12.
  std::size_t width = 8;
  for (const std::string& name : id.names) width = std::max(width, name.size() + 2);
  out << "correlations of the fitted values:\n  " << std::string(width, ' ');
  for (const std::string& name : id.names) out << std::setw(static_cast<int>(width)) << name;
  out << '\n';
  for (std::size_t j = 0; j < id.names.size(); ++j) {
    // Alignment stays set on a stream, unlike setw, which holds for one item. Without the return
    // to right, the numbers would be left-aligned, and so would later output of the caller.
    out << "  " << std::left << std::setw(static_cast<int>(width)) << id.names[j] << std::right;
    // The matrix is symmetric, so the lower half with its diagonal says it all.
    for (std::size_t k = 0; k <= j; ++k) {
      // Each cell is formatted in a stream of its own, which keeps fixed notation and the
      // precision from sticking to the caller's stream.
      std::ostringstream cell;
      cell << std::fixed << std::setprecision(3) << id.correlation[j][k];
      out << std::setw(static_cast<int>(width)) << cell.str();
    }
    out << '\n';
  }
}

}  // namespace

std::vector<std::string> fit_warnings(const FitOutcome& outcome) {
  // Identifiability needs a fit; without one, the warnings of the deck and the data are all there
  // is.
  if (!outcome.fit) return outcome.warnings;
  return all_warnings(outcome, identifiability(*outcome.fit));
}

void print_fit_start(std::ostream& out, const FitOutcome& outcome, const ParameterSet& parameters) {
  const MeasuredData& data = outcome.data;
  out << "fitting the first data set of " << shown_name(outcome.spec.deck_name) << " to "
      << shown_name(outcome.spec.data_name) << ": " << data.count(Tracer::kA) << " values of CA, "
      << data.count(Tracer::kB) << " of CB";
  if (data.has_c) out << ", " << data.count(Tracer::kC) << " of CC (the cover tracer)";
  out << '\n';
  if (axis_worth_telling(data))
    out << "the rows stand at " << axis_text(data, outcome.QPTOT) << '\n';
  for (const std::string& note : data.notes) out << "measured data: " << note << '\n';
  // A single start prints nothing about starts or stages.
  if (outcome.spec.starts > 1) {
    const std::vector<std::string> stages = stage_lines(parameters, outcome.cover_stage);
    out << "fitting from " << outcome.spec.starts << " starts side by side"
        << (stages.empty() ? "" : ", each in " + std::to_string(stages.size()) + " stages")
        << ":\n";
    for (const std::string& line : stages) out << "  " << line << '\n';
  }
}

std::string start_line(std::size_t index, std::size_t count, const std::vector<std::string>& names,
                       const StartFit& start) {
  // The index counts from 0, and the start at index 0 is named as the deck's.
  std::string line = "start " + std::to_string(index + 1) + " of " + std::to_string(count) +
                     (index == 0 ? " (the deck's)" : "") + " from " +
                     values_text(names, start.start) + ": ";
  // This return has to come before the fit is dereferenced: a failed start has a reason in its
  // place.
  if (!start.fit) return line + "failed: " + start.failure;
  const FitResult& f = *start.fit;
  std::ostringstream cost;
  cost << std::scientific << std::setprecision(6) << f.cost;
  // Undetermined values are tested first, so a fit that has them is not called converged even when
  // its flag says so.
  return line + "cost " + cost.str() + ", " + values_text(names, f.x) + " (" +
         (!f.undetermined.empty() ? "the data determine nothing"
          : f.converged           ? "converged"
                                  : "did not converge") +
         ", " + std::to_string(f.iterations) + " iterations)";
}

void print_field_summary(std::ostream& out, const FitOutcome& outcome) {
  if (!outcome.fit) return;
  const FitResult& fit = *outcome.fit;
  // Computed once and handed on, so the table, the criteria and the warnings below describe the
  // same analysis.
  const Identifiability id = identifiability(fit);
  print_correlation(out, id);
  if (id.aic) {
    out << "AIC " << significant_text(*id.aic, 7) << ", BIC " << significant_text(*id.bic, 7)
        << " (" << fit.residuals << " residuals, " << fit.values.size() << " free values)\n";
  }
  if (outcome.starts) {
    const MultiStartResult& m = *outcome.starts;
    out << "best of " << m.starts.size() << " starts: start " << m.best + 1;
    if (m.alternatives.empty()) {
      out << "; no other start found a distinct optimum within 10 % of its cost\n";
    } else {
      out << "; distinct optima within 10 % of its cost (the data do not single out one):\n";
      // The entries are indices into m.starts, and each must name a start that has a fit, since it
      // is dereferenced without a check.
      for (const std::size_t i : m.alternatives) {
        const FitResult& f = *m.starts[i].fit;
        // The cost is given relative to the best: 0.0105 against 0.0100 reads as 1.05 x the best.
        out << "  start " << i + 1 << ": cost " << significant_text(f.cost / fit.cost, 4)
            << " x the best:";
        for (const FittedValue& v : f.values) {
          out << "  " << v.parameter.name << " " << shortest_text(static_cast<float>(v.value));
          if (v.standard_error) out << " (" << interval_text(v.low, v.high) << ")";
        }
        out << '\n';
      }
    }
  }
  print_diagnostics(out, fit_diagnostics(outcome));
  for (const std::string& warning : all_warnings(outcome, id))
    out << "warning: " << warning << '\n';
}

void add_field_json(json& j, const FitOutcome& outcome) {
  const MeasuredData& data = outcome.data;
  // Volumes are in bbl and need no placing, so "placed_by" is then "column" and "QPTOT" null.
  // Dates are reported in days, while "file_unit" keeps the unit as read. The json() wrappers give
  // both sides of each choice one type, which the conditional operator needs.
  j["axis"] = {
      {"column", data.axis_column},
      {"header", data.axis_header},
      {"unit", data.axis == MeasuredAxis::kVolume ? std::string("bbl")
               : data.date_times                  ? std::string("days")
                                                  : data.axis_unit},
      {"file_unit", data.axis_unit},
      {"production_start",
       data.production_start ? json(date_time_text(*data.production_start)) : json(nullptr)},
      {"placed_by", data.axis == MeasuredAxis::kVolume                ? json("column")
                    : data.placed_by == VolumeSource::kProductionRate ? json("QPTOT")
                                                                      : json(data.placed_text)},
      {"QPTOT", data.axis == MeasuredAxis::kVolume
                    ? json(nullptr)
                    : json(shortest_double(static_cast<float>(outcome.QPTOT)))}};
  j["cover_tracer"] =
      data.has_c
          ? json{{"slug_days", outcome.cover.slug ? json(*outcome.cover.slug) : json(nullptr)},
                 {"stage", outcome.cover_stage}}
          : json(nullptr);
  j["notes"] = data.notes;
  const ResponseAdjustment& a = outcome.fitted_adjustment;
  // Written with or without a fit, from the adjustment held in the outcome.
  j["adjustment"] = {
      {"DILUTION", a.dilution},
      {"BG", {{"CA", a.background[0]}, {"CB", a.background[1]}, {"CC", a.background[2]}}},
      {"SCALE", {{"CA", a.scale[0]}, {"CB", a.scale[1]}, {"CC", a.scale[2]}}}};
  // Without a fit, these keys are absent, not null. With one, "correlation", "aic" and "bic" are
  // there but can be null, so a reader has to handle both cases.
  if (outcome.fit) {
    const FitResult& fit = *outcome.fit;
    json stages = json::array();
    for (const FitStage& s : fit.stages) {
      stages.push_back(
          {{"name", s.name}, {"free", s.free}, {"iterations", s.iterations}, {"cost", s.cost}});
    }
    j["stages"] = stages;
    const Identifiability id = identifiability(fit);
    j["correlation"] = id.correlation.empty()
                           ? json(nullptr)
                           : json{{"names", id.names}, {"matrix", id.correlation}};
    j["aic"] = id.aic ? json(*id.aic) : json(nullptr);
    j["bic"] = id.bic ? json(*id.bic) : json(nullptr);
    j["diagnostics"] = diagnostics_json(fit_diagnostics(outcome));
  }
  // This must stay ahead of the return below, or a fit from a single start would lose its
  // warnings.
  j["warnings"] = fit_warnings(outcome);
  if (!outcome.starts) return;
  const MultiStartResult& m = *outcome.starts;
  json starts = json::array();
  for (const StartFit& s : m.starts) {
    // Each start holds either the four results of its fit or "failure", never both.
    json one{{"start", values_json(outcome.free, s.start)}};
    if (s.fit) {
      one["values"] = values_json(outcome.free, s.fit->x);
      one["cost"] = s.fit->cost;
      one["converged"] = s.fit->converged;
      one["iterations"] = s.fit->iterations;
    } else {
      one["failure"] = s.failure;
    }
    starts.push_back(one);
  }
  j["starts"] = {{"count", m.starts.size()},
                 {"seed", outcome.spec.seed},
                 {"best", m.best + 1},
                 {"fits", starts}};
  // Stays an empty array when no other optimum was found, so the key is there whenever "starts"
  // is.
  json alternatives = json::array();
  for (const std::size_t i : m.alternatives) {
    const FitResult& f = *m.starts[i].fit;
    json values = json::array();
    // The values are rounded to reals as elsewhere, but the standard errors keep full double
    // precision.
    for (const FittedValue& v : f.values) {
      values.push_back(
          {{"name", v.parameter.name},
           {"value", shortest_double(static_cast<float>(v.value))},
           {"standard_error", v.standard_error ? json(*v.standard_error) : json(nullptr)}});
    }
    alternatives.push_back({{"start", i + 1}, {"cost", f.cost}, {"values", values}});
  }
  j["alternatives"] = alternatives;
}

}  // namespace swctt
