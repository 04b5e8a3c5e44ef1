/*
 * Writes a design outcome as plain text and derives its warnings. print_design goes from the plan
 * through the grid search to the prediction, the simple BETA and the simulated check, and ends
 * after the search when no design was chosen. The warnings are a separate path: design_warnings
 * collects them, including those of design_shape_warnings, and print_design does not print them,
 * so a caller has to ask for both. The functions only read the outcome; nothing is evaluated again
 * here.
 */
#include "design/design_text.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>
#include <utility>

#include "field/schedule.h"
#include "fit/model/model_curve.h"
#include "output/number_text.h"
#include "state/shown_text.h"

namespace swctt {

namespace {

// A grid larger than this is left to the CSV file.
constexpr std::size_t kMostPrintedRows = 60;
// With two leading blanks, a label of 10 characters and 12 cells of 10, the widest table takes 132
// characters.
constexpr std::size_t kMostPrintedColumns = 12;

std::string figure(double value) { return significant_text(value, 4); }

std::string value_text(const DesignAxis& axis, double x) {
  const std::string unit = plan_value_unit(axis.value);
  return axis_name(axis) + " " + significant_text(x, 6) + (unit.empty() ? "" : " " + unit);
}

// Gives "1 value" but "0 values" and "2 values"; it suits only words whose plural just adds an s.
std::string counted(std::size_t n, const char* what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// The SOR error of a grid design, or why it has none, in a cell `width` wide.
std::string error_cell(const GridDesign& g) {
  // Tested first, because the prediction of a design that did not run says nothing about it. The
  // text is returned without padding; the caller sets the width.
  if (!g.evaluated) return "failed";
  const double error = g.prediction.sor_error();
  if (!std::isfinite(error)) return "undet.";
  return significant_text(error, 3);
}

void print_plan(std::ostream& out, const DesignOutcome& outcome) {
  const DesignRequest& r = outcome.request;
  const DataSetInputs& d = r.plan.deck.data_set;
  if (r.schedule_name) out << schedule_note(*r.schedule_name) << '\n';
  out << "design of the first data set of " << shown_name(r.deck_name)
      << " for SOR = " << significant_text(r.guess, 6) << ": " << r.plan.sampling.text() << " of "
      << significant_text(planned_production(r.plan.deck), 6) << " bbl produced, noise "
      << r.assumptions.noise.text() << ", PARTK ";
  // An uncertain PARTK is shown as its distribution, followed by the single value from the plan's
  // deck that the fit works with.
  if (r.assumptions.partk) {
    out << r.assumptions.partk->text() << " (the fit takes " << significant_text(d.PARTK, 6) << ")";
  } else {
    out << shortest_text(d.PARTK) << " known exactly";
  }
  if (r.assumptions.drift) {
    out << ", DRIFT " << r.assumptions.drift->text() << " ft/day (the fit takes "
        << significant_text(r.assumptions.drift->mean(), 6) << ")";
  }
  out << "; the fit of " << r.assumptions.free << '\n';
}

// One axis gives a list and two give a table of rows by columns. A grid without axes must not come
// here, since whatever is not one axis is read as two. A grid too large prints nothing, and
// print_search still goes on to name the best design.
void print_grid_table(std::ostream& out, const DesignGrid& grid) {
  const std::vector<DesignAxis>& axes = grid.axes;
  const auto best = [&](std::size_t i) { return grid.best && *grid.best == i; };
  if (axes.size() == 1) {
    if (grid.designs.size() > kMostPrintedRows) return;
    // The alignment stays set on a stream while setw holds for one item only, so the width is
    // repeated for each column and the alignment is put back to right at the end of the line for
    // whatever is printed next.
    out << "  " << std::left << std::setw(14) << axis_name(axes[0]) << std::setw(14) << "SOR error"
        << std::setw(16) << "simple SOR bias"
        << "limits" << std::right << '\n';
    for (std::size_t i = 0; i < grid.designs.size(); ++i) {
      const GridDesign& g = grid.designs[i];
      // The simple bias shows a dash both for a design that failed and for a run that gave no
      // BETA.
      out << "  " << std::left << std::setw(14) << significant_text(g.values[0], 6) << std::setw(14)
          << error_cell(g) << std::setw(16)
          << (g.evaluated && g.simple.has_beta ? significant_text(g.simple.sor_bias, 3) : "-")
          << (g.within_limits ? "within" : "beyond") << (best(i) ? "   <- best" : "") << std::right
          << '\n';
    }
    return;
  }
  const std::size_t rows = axes[0].values.size();
  const std::size_t columns = axes[1].values.size();
  // Rows and columns are limited separately, so a table can show up to 60 x 12 = 720 designs,
  // whereas a list stops at 60.
  if (rows > kMostPrintedRows || columns > kMostPrintedColumns) return;
  out << "  SOR error by " << axis_name(axes[0]) << " (rows) and " << axis_name(axes[1])
      << " (columns); * beyond the limits, [ ] the best:\n";
  out << "  " << std::setw(10) << "";
  for (const double v : axes[1].values) out << std::setw(10) << significant_text(v, 5);
  out << '\n';
  for (std::size_t i = 0; i < rows; ++i) {
    out << "  " << std::setw(10) << significant_text(axes[0].values[i], 5);
    for (std::size_t j = 0; j < columns; ++j) {
      // The first axis varies slowest, so a row is a run of neighbouring designs: with 4 columns,
      // row 2 and column 1 are design 9.
      const std::size_t k = i * columns + j;
      const GridDesign& g = grid.designs[k];
      std::string cell = error_cell(g);
      // The marks become part of the cell before it is padded, which keeps the columns aligned.
      // The brackets and the star do not meet in one cell, because the best design is within the
      // limits.
      if (best(k)) {
        std::string marked = "[";
        marked += cell;
        marked += ']';
        cell = std::move(marked);
      }
      if (!g.within_limits) cell += "*";
      out << std::setw(10) << cell;
    }
    out << '\n';
  }
}

// Reads outcome.grid without a test, so the caller must have made sure that a search was run.
void print_search(std::ostream& out, const DesignOutcome& outcome) {
  const DesignGrid& grid = *outcome.grid;
  std::size_t within = 0;
  for (const GridDesign& g : grid.designs) within += g.within_limits ? 1 : 0;
  out << "design search over ";
  for (std::size_t k = 0; k < grid.axes.size(); ++k) {
    const DesignAxis& axis = grid.axes[k];
    out << (k ? " x " : "") << axis_name(axis) << " " << significant_text(axis.values.front(), 6)
        << " .. " << significant_text(axis.values.back(), 6) << " (" << axis.values.size()
        << " values)";
  }
  out << ": " << grid.designs.size() << " designs";
  if (!grid.limits.empty())
    out << ", " << within << " within the limits (" << limits_text(grid.limits) << ")";
  out << '\n';
  print_grid_table(out, grid);
  // Must come before the best design is read below, as `best` holds no index in this case.
  if (!grid.best) {
    out << "no design within the limits determines SOR\n";
    return;
  }
  const GridDesign& best = grid.designs[*grid.best];
  out << "best design" << (grid.limits.empty() ? "" : " within the limits") << ": "
      << design_values_text(grid.axes, best.values) << ": SOR standard error "
      << figure(best.prediction.sor_error()) << " (INJECTED "
      << significant_text(best.totals.injected, 6) << " bbl, DAYS "
      << significant_text(best.totals.days, 6) << ", SAMPLES " << best.totals.samples << ")\n";
  // The index kept for the best design is that of its worst drift, so the DRIFT value printed
  // above is where the error peaks and not a value to choose. This line tells the reader so.
  for (const DesignAxis& axis : grid.axes) {
    if (axis.value != PlanValue::kDrift) continue;
    out << "  (over the drifts: the design whose largest SOR error is the least, at the drift "
           "where it is largest)\n";
  }
}

void print_prediction(std::ostream& out, const DesignEvaluation& e,
                      const DesignAssumptions& assumptions) {
  const Prediction& p = e.prediction;
  out << "predicted precision of the fit (first order, from the model's derivatives at the guess; "
      << counted(e.samples.count(Tracer::kA), "value") << " of CA, " << e.samples.count(Tracer::kB)
      << " of CB; noise SD CA " << figure(e.sd_a) << ", CB " << figure(e.sd_b) << "):\n";
  // The heading with the numbers of samples and the noise is already out at this point, so an
  // undetermined plan shows them too, followed by the reason in place of a table.
  if (!p.determined) {
    out << "  SOR is undetermined by this plan: " << p.undetermined << '\n';
    return;
  }
  for (const PredictedValue& v : p.values) {
    out << "  " << std::left << std::setw(8) << v.name << std::right << ' ' << std::setw(12)
        << std::left << significant_text(v.value, 6) << std::right << "standard error "
        << std::setw(9) << std::left << significant_text(v.standard_error, 3) << std::right
        << "  95 % interval " << interval_text(v.low, v.high);
    // The shares are listed only when PARTK or the drift is uncertain; with noise as the only
    // source, the split would add nothing to the standard error.
    if (assumptions.partk || assumptions.drift) {
      out << "   (noise " << significant_text(v.noise_error, 3);
      if (assumptions.partk) out << ", PARTK " << significant_text(v.partk_error, 3);
      if (assumptions.drift) out << ", DRIFT " << significant_text(v.drift_error, 3);
      out << ")";
    }
    out << '\n';
  }
  const std::size_t n = p.values.size();
  if (n > 1) {
    out << "  correlations:";
    // A correlation matrix is symmetric with ones on its diagonal, so only the part above the
    // diagonal is printed: for 3 values these are the pairs 0-1, 0-2 and 1-2, at elements 1, 2 and
    // 5.
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = i + 1; j < n; ++j) {
        out << ' ' << p.values[i].name << '-' << p.values[j].name << ' '
            << fixed_text(p.correlation[i * n + j], 3);
      }
    }
    out << '\n';
  }
}

// The formula printed is what links the two figures: a BETA of 1 with a PARTK of 4 gives an SOR of
// 1 / (4 + 1) = 0.2. Without a BETA there is neither an SOR nor a bias to show.
void print_simple(std::ostream& out, const SimpleBeta& s) {
  if (!s.has_beta) {
    out << "simple calculated BETA: none (the run gives no BETA)\n";
    return;
  }
  out << "simple calculated BETA " << figure(s.calculated_beta) << ": SOR " << figure(s.sor)
      << " from BETA / (PARTK + BETA), a bias of " << significant_text(s.sor_bias, 3) << " against "
      << significant_text(s.true_sor, 6);
  // The clause is left out, and the sentence still ends properly, when the relation gives no
  // finite bias.
  if (std::isfinite(s.relation_sor_bias)) {
    out << "; the dispersion-free relation predicts " << significant_text(s.relation_sor_bias, 3);
  }
  out << '\n';
}

void print_check(std::ostream& out, const SimulationCheck& c) {
  out << "checked by " << c.draws << " simulated tests (seed " << c.seed
      << "), each fitted: " << c.fitted << " converged";
  if (c.failed > 0) out << ", " << c.failed << " failed or did not converge";
  out << '\n';
  // A spread needs at least two converged fits; with fewer there are no values, and the table
  // heading would stand alone.
  if (c.values.empty()) return;
  out << "  " << std::left << std::setw(8) << "value" << std::setw(15) << "predicted SE"
      << std::setw(15) << "simulated SD" << std::setw(8) << "ratio" << std::setw(14)
      << "mean fitted"
      << "within the predicted 95 % interval" << std::right << '\n';
  for (const CheckedValue& v : c.values) {
    out << "  " << std::left << std::setw(8) << v.name << std::setw(15)
        << significant_text(v.predicted_error, 3) << std::setw(15)
        << significant_text(v.simulated_sd, 3) << std::setw(8) << fixed_text(v.ratio, 2)
        << std::setw(14) << significant_text(v.mean, 6) << percent_text(v.within_interval)
        << std::right << '\n';
  }
}

}  // namespace

// `axes` and `values` run in parallel, so `values` needs at least one entry for each axis. Without
// axes the text is empty.
std::string design_values_text(const std::vector<DesignAxis>& axes,
                               const std::vector<double>& values) {
  std::string text;
  for (std::size_t k = 0; k < axes.size(); ++k) {
    text += (k ? ", " : "") + value_text(axes[k], values[k]);
  }
  return text;
}

// Prediction, simple BETA and check all describe the chosen design, so nothing follows the search
// when there is none.
void print_design(std::ostream& out, const DesignOutcome& outcome) {
  print_plan(out, outcome);
  if (outcome.grid) print_search(out, outcome);
  if (!outcome.chosen) return;
  print_prediction(out, *outcome.chosen, outcome.request.assumptions);
  print_simple(out, outcome.chosen->simple);
  if (outcome.check) print_check(out, *outcome.check);
}

// Holds two independent tests: whether the best design of a grid lies at the end of an axis, and
// whether the chosen run stops before the tracer tail has died away. Either can apply without the
// other.
std::vector<std::string> design_shape_warnings(const DesignOutcome& outcome) {
  std::vector<std::string> warnings;
  if (outcome.grid && outcome.grid->best) {
    const DesignGrid& grid = *outcome.grid;
    const GridDesign& best = grid.designs[*grid.best];
    for (std::size_t a = 0; a < grid.axes.size(); ++a) {
      // An axis with a single value is passed over: that value is both the first and the last, so
      // the edge test would warn every time.
      const std::vector<double>& values = grid.axes[a].values;
      // The drift is the reservoir's: the best design stands at its worst.
      if (values.size() < 2 || grid.axes[a].value == PlanValue::kDrift) continue;
      // Exact comparison is enough because the values of a design are those of the axes
      // themselves. On an axis 1, 2, 3 a best value of 1 is the lowest, 3 the highest, and 2 gives
      // no warning.
      const bool low = best.values[a] == values.front();
      if (!low && best.values[a] != values.back()) continue;
      warnings.push_back("the best design lies on the edge of the grid searched (" +
                         axis_name(grid.axes[a]) + " = " + significant_text(best.values[a], 6) +
                         ", its " + (low ? "lowest" : "highest") +
                         " value): a better design may lie beyond it; widen the grid");
    }
  }
  if (outcome.chosen) {
    for (const Tracer tracer : {Tracer::kA, Tracer::kB}) {
      const ModelCurve curve(outcome.chosen->run, tracer);
      const std::vector<std::pair<double, double>>& points = curve.points();
      // Starting from 0 means that a curve without a positive concentration keeps a peak of 0 and
      // is skipped below, before the division.
      double peak = 0;
      for (const auto& point : points) peak = std::max(peak, point.second);
      if (points.empty() || !(peak > 0)) continue;
      // The last point of the curve as a share of its highest: a peak of 200 and an end at 30 give
      // 0.15. A share equal to the limit does not warn.
      const double share = points.back().second / peak;
      if (share <= kTailShareAtEnd) continue;
      warnings.push_back(std::string("production ends with ") + tracer_name(tracer) + " at " +
                         percent_text(share) + " of its peak: the tail is cut off and the " +
                         "test's BETA rests on an extrapolation; produce longer (" +
                         (outcome.request.schedule_name ? "the last production period" : "TPROD") +
                         ")");
    }
  }
  return warnings;
}

// The order is fixed: undetermined SOR first, then the drift, the shape of the design and finally
// the simulated tests. When SOR is undetermined and there is no grid, `chosen` must be set, since
// the reason is read from it.
std::vector<std::string> design_warnings(const DesignOutcome& outcome) {
  std::vector<std::string> warnings;
  if (!determines_sor(outcome)) {
    warnings.push_back(outcome.grid ? "no design of the grid within the limits determines SOR"
                                    : "SOR is undetermined by this plan: " +
                                          outcome.chosen->prediction.undetermined);
  }
  // The distribution is tested for presence before its mean is read. A mean of 0.1 with an SD of
  // 0.2 warns, while 0.3 with the same SD does not.
  if (const std::optional<InputDistribution>& drift = outcome.request.assumptions.drift;
      drift && drift->mean() < drift->sd()) {
    // The response is even in the drift about no drift: its slope there is 0.
    warnings.push_back("the drift's mean (" + significant_text(drift->mean(), 3) +
                       " ft/day) is below its SD (" + significant_text(drift->sd(), 3) +
                       "): to first order a drift near 0 changes nothing, so its share of the "
                       "error is understated; give the expected drift as the mean, or free DRIFT");
  }
  const std::vector<std::string> design = design_shape_warnings(outcome);
  warnings.insert(warnings.end(), design.begin(), design.end());
  // The warnings from here on concern the simulated tests only, so without a check the list is
  // already complete.
  if (!outcome.check) return warnings;
  const SimulationCheck& c = *outcome.check;
  if (c.failed > 0) {
    warnings.push_back(
        std::to_string(c.failed) + " of " + std::to_string(c.draws) +
        " simulated tests failed or did not converge (the first: " + c.first_failure + ")");
  }
  // Requiring draws keeps a check of zero tests from being reported as one that failed to
  // converge.
  if (c.values.empty() && c.draws > 0) {
    warnings.push_back("fewer than two simulated tests converged: no spread to compare");
  }
  for (const CheckedValue& v : c.values) {
    // The decision was made by the check itself. The 25 % in the sentence is fixed text, so it has
    // to be kept in step with the tolerance behind `differs`. The deviation is shown without its
    // sign: ratios of 1.4 and 0.6 both read as 40 %.
    if (!v.differs) continue;
    std::ostringstream line;
    line << "the simulated spread of " << v.name << " (" << significant_text(v.simulated_sd, 3)
         << ") differs from its predicted error (" << significant_text(v.predicted_error, 3)
         << ") by " << percent_text(std::fabs(v.ratio - 1))
         << ", more than 25 %: the first-order prediction does not hold for this plan";
    warnings.push_back(line.str());
  }
  return warnings;
}

}  // namespace swctt
