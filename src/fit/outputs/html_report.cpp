/*
 * Builds the report page by appending headings, paragraphs, tables and figures to one
 * HtmlDocument, so the order of the calls in fit_html is the order of the page. The residual
 * diagnostics and the identifiability are worked out before the sections, because the warnings
 * near the top already draw on both. Sections that need a fit, several starts or an uncertainty
 * result are left out when the outcome has none. The deck tables can also be appended to another
 * document, and take the schedule from the field model when the deck carries one, else from the
 * phases of its data set.
 */
#include "fit/outputs/html_report.h"

#include <sstream>

#include "check/diagnostics.h"
#include "field/field_test.h"
#include "fit/outputs/charts.h"
#include "fit/outputs/diagnostics_report.h"
#include "fit/outputs/headline.h"
#include "fit/outputs/uncertainty_chart.h"
#include "fit/outputs/uncertainty_report.h"
#include "fit/solving/identifiability.h"
#include "output/html_document.h"
#include "output/number_text.h"
#include "output/svg_chart.h"
#include "state/shown_text.h"

namespace swctt {

namespace {

// How the residuals of each tracer are weighted, in words.
std::string weights_text(const WeightSpec& w) {
  // The two fixed kinds answer at once; what follows lists explicit factors, leaving out tracers
  // without one. Factors of 2 for A and 0.5 for C give "A x 2, C x 0.5".
  if (w.kind == WeightSpec::Kind::kPeak) return "each by 1 / its peak measured value";
  if (w.kind == WeightSpec::Kind::kNone) return "none: concentration units";
  std::string text;
  const auto add = [&](const char* tracer, const std::optional<double>& factor) {
    if (!factor) return;
    text += (text.empty() ? "" : ", ") + std::string(tracer) + " x " + significant_text(*factor, 6);
  };
  add("A", w.a);
  add("B", w.b);
  add("C", w.c);
  return text;
}

// Deck inputs are floats and go through this one; computed doubles go through digits, which rounds
// to n significant digits.
std::string real(float value) { return shortest_text(value); }
std::string digits(double value, int n = 5) { return significant_text(value, n); }

// The deck shown is the fitted one. Without a fit, run_start_and_fit leaves the start values in
// it, so the tables still hold the deck that was run.
void test_inputs(HtmlDocument& html, const FitOutcome& outcome) {
  html.heading(2, "The test");
  html.paragraph(
      "Deck " + shown_name(outcome.spec.deck_name) + " (its first data set), measured data " +
      shown_name(outcome.spec.data_name) + ": " + std::to_string(outcome.data.count(Tracer::kA)) +
      " values of " + outcome.data.label(Tracer::kA) + ", " +
      std::to_string(outcome.data.count(Tracer::kB)) + " of " + outcome.data.label(Tracer::kB) +
      (outcome.data.has_c ? ", " + std::to_string(outcome.data.count(Tracer::kC)) + " of " +
                                outcome.data.label(Tracer::kC) + " (the cover tracer)"
                          : std::string()) +
      ".");
  deck_tables(html, outcome.fitted_deck, "Layers (with the fitted values)");
}

void check_findings(HtmlDocument& html, const FitOutcome& outcome) {
  html.heading(2, "The check of the fitted run");
  std::vector<std::string> lines;
  // The findings concern the run at the fitted values, not the start, so a warning here may differ
  // from one about the deck as given.
  for (const Diagnostic& d : diagnose(outcome.fitted_run)) lines.push_back(warning_line(d));
  if (lines.empty()) {
    html.paragraph("The check finds nothing to warn of in the fitted run.");
  } else {
    html.list(lines);
  }
}

// Needs outcome.fit to be set, as it is dereferenced unchecked, and id must come from that same
// fit: its names and correlations stand for the same values.
void fit_section(HtmlDocument& html, const FitOutcome& outcome, const Identifiability& id) {
  const FitResult& fit = *outcome.fit;
  html.heading(2, "The fit");
  html.figure(render_svg(fit_charts(outcome)),
              "Measured points and fitted curves (dashed: where the fit started); below, the "
              "residuals.");
  std::vector<std::vector<std::string>> rows;
  for (const FittedValue& v : fit.values) {
    // The interval and the standard error depend on the same optional: without a standard error,
    // low and high are not read and the interval reads "none".
    rows.push_back({v.parameter.name, digits(v.parameter.start), digits(v.value),
                    v.standard_error ? digits(v.low) + " .. " + digits(v.high) : "none",
                    v.standard_error ? digits(*v.standard_error, 3) : "",
                    digits(v.parameter.lower) + " .. " + digits(v.parameter.upper)});
  }
  html.table({"value", "start", "fitted", "95 % interval (linearised)", "standard error", "bounds"},
             rows);
  // BIC is read whenever AIC is present, so whoever fills id must set the two together.
  html.paragraph(
      std::string(fit.converged ? "Converged" : "Did not converge") + " (" + fit.termination +
      ") after " + std::to_string(fit.iterations) + " iterations and " +
      std::to_string(outcome.forward_runs) + " forward runs; residual RMS " + digits(fit.rms, 4) +
      (id.aic ? ", AIC " + digits(*id.aic, 7) + ", BIC " + digits(*id.bic, 7) : "") + ".");
  // A single fitted value would correlate only with itself, so the matrix starts at two.
  if (id.correlation.size() > 1) {
    html.heading(3, "Correlations of the fitted values");
    // The empty first cell sits above the column of row names and keeps the headers aligned with
    // their numbers.
    std::vector<std::string> header{""};
    header.insert(header.end(), id.names.begin(), id.names.end());
    std::vector<std::vector<std::string>> matrix;
    for (std::size_t j = 0; j < id.names.size(); ++j) {
      std::vector<std::string> row{id.names[j]};
      for (std::size_t k = 0; k < id.names.size(); ++k) {
        std::ostringstream cell;
        cell.setf(std::ios::fixed);
        cell.precision(3);
        // The matrix is symmetric, so just the lower triangle and the diagonal are written. A cell
        // above it stays an empty string but is still pushed, which keeps the rows equally wide:
        // of three values, the second row shows two numbers and a blank.
        if (k <= j) cell << id.correlation[j][k];
        row.push_back(cell.str());
      }
      matrix.push_back(row);
    }
    html.table(header, matrix);
  }
}

// Compares the optima of a multi-start fit. The alternatives are indices into m.starts counted
// from 0, while the page numbers starts from 1, hence the + 1 wherever one is printed.
void alternatives_section(HtmlDocument& html, const FitOutcome& outcome) {
  if (!outcome.starts) return;
  const MultiStartResult& m = *outcome.starts;
  html.heading(2, "Alternatives");
  if (m.alternatives.empty()) {
    html.paragraph("Of " + std::to_string(m.starts.size()) + " starts, none found a distinct " +
                   "optimum within 10 % of the best's cost (start " + std::to_string(m.best + 1) +
                   ").");
    return;
  }
  html.paragraph("Distinct optima within 10 % of the best's cost (start " +
                 std::to_string(m.best + 1) + "): the data do not single out one.");
  std::vector<std::string> header{"start", "cost / best"};
  // The columns follow outcome.free, and each row below appends f.x as it stands, so both must
  // keep the same order of values or numbers land under the wrong name.
  for (const std::string& name : outcome.free) header.push_back(name);
  std::vector<std::vector<std::string>> rows;
  for (const std::size_t i : m.alternatives) {
    // An alternative must hold a fit, and so must the outcome: its cost is the divisor of the
    // ratio. A cost of 2.1 against 2.0 shows as 1.05.
    const FitResult& f = *m.starts[i].fit;
    std::vector<std::string> row{std::to_string(i + 1), digits(f.cost / outcome.fit->cost, 4)};
    for (const double x : f.x) row.push_back(digits(x));
    rows.push_back(row);
  }
  html.table(header, rows);
}

void diagnostics_section(HtmlDocument& html, const FitDiagnostics& diagnostics) {
  html.heading(2, "Model-error diagnostics");
  html.paragraph(
      "Residuals a model describes change sign at random; long stretches of one sign, "
      "neighbours alike or a trend with the volume say the model does not describe the data "
      "(each test at the " +
      digits(kSystematicLevel, 2) + " level).");
  std::vector<std::vector<std::string>> rows;
  for (const TracerResidualTests& t : diagnostics.residuals.tracers) {
    // One flag is enough for the verdict: either long stretches of one sign or a trend with the
    // volume makes it "systematic". The number in brackets is the count of runs expected, to be
    // read against the count found.
    rows.push_back({t.label, std::to_string(t.count),
                    std::to_string(t.runs.runs) + " (" + digits(t.runs.expected, 3) + ")",
                    digits(t.runs.p_too_few, 2), digits(t.lag1, 2), digits(t.lag1_p, 2),
                    digits(t.durbin_watson, 3), digits(t.trend.t, 3), digits(t.trend.p, 2),
                    t.stretches || t.trending ? "systematic" : "none seen"});
  }
  html.table({"tracer", "values", "runs (expected)", "p", "lag-1", "p", "Durbin-Watson", "trend t",
              "p", "misfit"},
             rows);
  if (diagnostics.layer_sors) html.paragraph(layer_sor_text(*diagnostics.layer_sors) + ".");
}

void uncertainty_section(HtmlDocument& html, const UncertaintyResult& u) {
  html.heading(2, "Uncertainty");
  // A reason for skipping replaces the whole section, so no chart or table of a result that was
  // not worked out is attempted.
  if (!u.skipped.empty()) {
    html.paragraph("Not assessed: " + u.skipped + ".");
    return;
  }
  // The table belongs to the Monte Carlo loop alone; a profile or a posterior without an ensemble
  // goes straight to the charts and the full text.
  if (u.ensemble && !u.ensemble->all.summaries.empty()) {
    const EnsembleResult& e = *u.ensemble;
    std::vector<std::string> header{"value", "mean", "SD", "P5", "P10", "P50", "P90", "P95"};
    for (const std::string& source : e.source_labels) header.push_back("share: " + source);
    std::vector<std::vector<std::string>> rows;
    // Names and summaries are matched by position, and the double bound keeps the index inside
    // both lists.
    for (std::size_t j = 0; j < u.names.size() && j < e.all.summaries.size(); ++j) {
      const Summary& s = e.all.summaries[j];
      std::vector<std::string> row{u.names[j], digits(s.mean), digits(s.sd, 3)};
      // The percentiles are taken in stored order, so they must be the five of the header, from P5
      // to P95.
      for (const double p : s.percentiles) row.push_back(digits(p));
      for (std::size_t k = 0; k < e.source_labels.size() && j < e.shares.size(); ++k) {
        // Shares are stored as fractions, by value and then by source in the order of
        // source_labels: 0.992 becomes "99.2 %".
        row.push_back(digits(100 * e.shares[j][k], 3) + " %");
      }
      rows.push_back(row);
    }
    html.heading(3, "Monte Carlo over " + std::to_string(e.all.draws.size()) + " draws");
    html.table(header, rows);
  }
  html.figure(render_svg_grid(uncertainty_charts(u), kUncertaintyColumns),
              "The spread of the fitted values.");
  html.heading(3, "In full");
  std::ostringstream text;
  // The full text comes from the same printer that writes to a stream, so a change to
  // print_uncertainty changes this block too.
  print_uncertainty(text, u);
  html.preformatted(text.str());
}

// Joins the lists in a fixed order: deck and data, identifiability, residual tests, uncertainty.
// Nothing is merged, so a text found in two lists appears twice.
std::vector<std::string> every_warning(const FitOutcome& outcome, const Identifiability& id,
                                       const FitDiagnostics& diagnostics) {
  std::vector<std::string> warnings = outcome.warnings;
  warnings.insert(warnings.end(), id.warnings.begin(), id.warnings.end());
  warnings.insert(warnings.end(), diagnostics.warnings.begin(), diagnostics.warnings.end());
  if (outcome.uncertainty) {
    const std::vector<std::string>& u = outcome.uncertainty->warnings;
    warnings.insert(warnings.end(), u.begin(), u.end());
  }
  return warnings;
}

// Fixed prose except for the weighting, which is put in from the spec. It does not look at what
// was run, so a change of solver, interval or residual test has to be carried over here by hand.
void methods(HtmlDocument& html, const FitOutcome& outcome) {
  html.heading(2, "Methods");
  html.paragraph(
      "The response is simulated layer by layer with radial mixing cells (Crank-Nicolson in "
      "time) through injection, soak and production; the ester A partitions into the residual "
      "oil (PARTK) and hydrolyses at RATEK into the alcohol B, which stays in the water. The "
      "free values are fitted by bounded nonlinear least squares (Levenberg-Marquardt, Ceres "
      "Solver) to the measured concentrations, each tracer's residuals weighted (" +
      weights_text(outcome.spec.weights) +
      "); the linearised intervals come from the covariance at the optimum, scaled by the "
      "residual variance, with Student's t. The Monte Carlo loop fits every draw again: "
      "bootstrap data sets (the fitted curve plus resampled residuals) and draws of the "
      "uncertain deck values; its percentiles hold both, and each source's share of the "
      "variance comes from loops of that source alone. The posterior, when asked for, is "
      "sampled by an affine-invariant ensemble sampler. The residual tests are the runs test "
      "(Wald-Wolfowitz), the lag-1 autocorrelation with Durbin-Watson, and the least-squares "
      "trend against the produced volume.");
}

void layer_table(HtmlDocument& html, const DeckValues& deck, const std::string& title) {
  html.heading(3, title);
  std::vector<std::vector<std::string>> rows;
  for (const LayerInputs& l : deck.layers) {
    rows.push_back({std::to_string(l.LAYER), real(l.H), real(l.POR), real(l.XLMIX), real(l.SOR),
                    real(l.RATEK), real(l.FFLOW), real(l.FPROD)});
  }
  html.table({"LAYER", "H (ft)", "POR", "XLMIX (ft)", "SOR", "RATEK (1/day)", "FFLOW", "FPROD"},
             rows);
}

// The periods of the schedule the field model runs `deck` by.
void schedule_table(HtmlDocument& html, const DeckValues& deck) {
  // Needs deck.field, which is dereferenced below without a check; deck_tables calls this only
  // when it is set.
  const DataSetInputs& d = deck.data_set;
  html.table({"RW (ft)", "DT (days)", "PARTK", "CINJ"},
             {{real(d.RW), real(d.DT), real(d.PARTK), real(d.CINJ)}});
  const Schedule& schedule = deck.field->schedule;
  html.heading(3, "Schedule " + shown_name(schedule.name) + " (the field model's)");
  std::vector<std::vector<std::string>> rows;
  // Periods store their length, not their times, so the start of each is the running sum of the
  // days before it. Lengths of 2 and 3 days give 0 to 2 and 2 to 5.
  double from = 0;
  for (std::size_t i = 0; i < schedule.periods.size(); ++i) {
    const SchedulePeriod& p = schedule.periods[i];
    // The comma appears only when a period carries both tracers; a period with neither leaves the
    // cell empty.
    const std::string tracers = std::string(p.carries_A ? "A" : "") +
                                (p.carries_A && p.carries_C ? ", " : "") + (p.carries_C ? "C" : "");
    rows.push_back({std::to_string(i + 1), digits(from), digits(from + p.days), digits(p.rate),
                    digits(p.rate * p.days), tracers, digits(p.drift)});
    from += p.days;
  }
  html.table({"period", "from (day)", "to (day)", "rate (bbl/day)", "volume (bbl)", "tracers",
              "drift (ft/day)"},
             rows);
}

}  // namespace

void deck_tables(HtmlDocument& html, const DeckValues& deck, const std::string& layers_title) {
  const DataSetInputs& d = deck.data_set;
  // With a field model the total rates of the data set are not shown, since each period has its
  // own rate. The return keeps the four phases below from being listed as a second schedule.
  if (deck.field) {
    schedule_table(html, deck);
    layer_table(html, deck, layers_title);
    return;
  }
  html.table({"RW (ft)", "QITOT (bbl/day)", "QPTOT (bbl/day)", "DT (days)", "PARTK", "CINJ"},
             {{real(d.RW), real(d.QITOT), real(d.QPTOT), real(d.DT), real(d.PARTK), real(d.CINJ)}});
  html.heading(3, "Schedule");
  // TINJ and TFLOW are times from the start, TSOAK and TPROD are durations. With 1, 3, 4 and 5
  // days the slug runs 0 to 1, the chase 1 to 3, the soak 3 to 7 and production 7 to 12. The casts
  // make the sums and volumes come out in double, without float rounding.
  const double soak_end = static_cast<double>(d.TFLOW) + d.TSOAK;
  html.table({"phase", "from (day)", "to (day)", "rate (bbl/day)", "volume (bbl)"},
             {{"injection of the tracer slug", "0", real(d.TINJ), real(d.QITOT),
               digits(static_cast<double>(d.TINJ) * d.QITOT)},
              {"chase water", real(d.TINJ), real(d.TFLOW), real(d.QITOT),
               digits((static_cast<double>(d.TFLOW) - d.TINJ) * d.QITOT)},
              {"soak (shut in)", real(d.TFLOW), digits(soak_end), "0", "0"},
              {"production", digits(soak_end), digits(soak_end + d.TPROD), real(d.QPTOT),
               digits(static_cast<double>(d.TPROD) * d.QPTOT)}});
  layer_table(html, deck, layers_title);
}

std::string fit_html(const FitOutcome& outcome) {
  HtmlDocument html("Tracer test interpretation: " + shown_name(outcome.spec.deck_name));
  // Layers with separate SORs give one headline each. The paragraph below a headline is skipped
  // when its text is empty, as it is without a spread.
  for (const SorHeadline& h : sor_headlines(outcome)) {
    html.headline(headline_text(h));
    if (const std::string below = linearised_text(h); !below.empty()) html.paragraph(below);
  }
  const FitDiagnostics diagnostics = fit_diagnostics(outcome);
  // Set exactly when outcome.fit is, which is why fit_section can be given *id on a check of the
  // fit alone.
  std::optional<Identifiability> id;
  if (outcome.fit) id = identifiability(*outcome.fit);
  if (id) html.warnings(every_warning(outcome, *id, diagnostics));
  test_inputs(html, outcome);
  check_findings(html, outcome);
  if (outcome.fit) fit_section(html, outcome, *id);
  if (outcome.uncertainty) uncertainty_section(html, *outcome.uncertainty);
  alternatives_section(html, outcome);
  if (outcome.fit) diagnostics_section(html, diagnostics);
  methods(html, outcome);
  return html.finish();
}

}  // namespace swctt
