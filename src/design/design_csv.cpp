/*
 * Writes the design table as CSV text: a header, then one row for each design of the grid, or a
 * single row for the chosen design when there is no grid. The header and row() each choose between
 * schedule periods and deck columns by themselves, so a column added to one must be added at the
 * same place in the other. Numbers that are not finite become empty cells, which keeps the count
 * of cells the same in every row.
 */
#include <cmath>
#include <limits>

#include "design/design_files.h"
#include "field/field_test.h"
#include "output/csv_field.h"
#include "output/number_text.h"

namespace swctt {

namespace {

// The header and the rows both walk this list, so its order is the order of the columns.
constexpr PlanValue kColumns[] = {PlanValue::kTINJ,  PlanValue::kTFLOW, PlanValue::kTSOAK,
                                  PlanValue::kTPROD, PlanValue::kQITOT, PlanValue::kQPTOT};

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// Leaves the cell empty for NaN and infinity, so neither is written out as a word in a column of
// numbers.
std::string cell(double value) { return std::isfinite(value) ? double_text(value) : std::string(); }

// One design's row: what it is, then what it gives (empty cells where it gives nothing).
std::string row(const Design& design, const DesignTotals& totals, bool within, bool evaluated,
                const std::string& failure, const Prediction& prediction, const SimpleBeta& simple,
                std::size_t free_values) {
  std::string text;
  // A schedule gives three cells per period, so two periods fill DAYS1, RATE1, DRIFT1, DAYS2,
  // RATE2 and DRIFT2.
  if (design.deck.field) {
    for (const SchedulePeriod& p : design.deck.field->schedule.periods)
      text += double_text(p.days) + ',' + double_text(p.rate) + ',' + double_text(p.drift) + ',';
  } else {
    // The cast keeps the text to single precision. A real of 0.1 widened to a double is about
    // 0.10000000149, digits that were never in the deck.
    for (const PlanValue v : kColumns)
      text += shortest_text(static_cast<float>(plan_value(v, design))) + ',';
  }
  text += (design.sampling.every ? cell(*design.sampling.every) : std::string()) + ',';
  text +=
      std::to_string(totals.samples) + ',' + cell(totals.injected) + ',' + cell(totals.days) + ',';
  text += std::string(within ? "1" : "0") + ',';
  // A design that did not run has no prediction to report, so both conditions are needed before
  // its error or interval is written.
  const bool determined = evaluated && prediction.determined;
  const double error = prediction.sor_error();
  text += cell(determined ? error : kNone) + ',';
  double low = kNone;
  double high = kNone;
  // Finds the interval that belongs to the reported SOR error by exact equality of the standard
  // errors. If two SOR values tie, the later one's interval is written.
  for (const PredictedValue& v : prediction.values) {
    if (determined && v.name.starts_with("SOR") && v.standard_error == error) {
      low = v.low;
      high = v.high;
    }
  }
  text += cell(low) + ',' + cell(high) + ',';
  // A cell per free value, also for a design that did not run.
  for (std::size_t j = 0; j < free_values; ++j) {
    text += cell(determined && j < prediction.values.size() ? prediction.values[j].standard_error
                                                            : kNone) +
            ',';
  }
  const bool beta = evaluated && simple.has_beta;
  text += cell(beta ? simple.calculated_beta : kNone) + ',' + cell(beta ? simple.sor : kNone) +
          ',' + cell(beta ? simple.sor_bias : kNone) + ',' +
          cell(evaluated ? simple.relation_sor_bias : kNone) + ',';
  // A failure and an undetermined result share the last column. The reasons can contain commas, as
  // the one for too wide an interval does, so the text goes through csv_field.
  std::string why = failure;
  if (evaluated && !prediction.determined) why = "undetermined: " + prediction.undetermined;
  text += csv_field(why) + '\n';
  return text;
}

}  // namespace

std::string design_csv(const DesignOutcome& outcome) {
  const DesignRequest& r = outcome.request;
  std::string text;
  if (r.plan.deck.field) {
    // The schedule's periods in place of the deck's durations and rates.
    for (std::size_t n = 1; n <= r.plan.deck.field->schedule.periods.size(); ++n)
      text += "DAYS" + std::to_string(n) + ",RATE" + std::to_string(n) + ",DRIFT" +
              std::to_string(n) + ',';
  } else {
    for (const PlanValue v : kColumns) text += std::string(plan_value_name(v)) + ',';
  }
  text +=
      "sample_every_bbl,samples,injected_bbl,days,within_limits,sor_standard_error,sor_low,sor_"
      "high,";
  // One column per free name; the rows are given the size of this same list.
  for (const std::string& name : r.free_names) text += name + "_standard_error,";
  text += "calculated_beta,simple_sor,simple_sor_bias,relation_sor_bias,failure\n";
  if (outcome.grid) {
    for (const GridDesign& g : outcome.grid->designs) {
      // A grid design stores only its axis values, so the full design is rebuilt from the plan for
      // its row.
      const Design design = grid_design(r.plan, outcome.grid->axes, g.values);
      text += row(design, g.totals, g.within_limits, g.evaluated, g.failure, g.prediction, g.simple,
                  r.free_names.size());
    }
  } else if (outcome.chosen) {
    const DesignEvaluation& e = *outcome.chosen;
    // An evaluation carries no totals, so they are worked out here and tested against the
    // request's limits.
    const DesignTotals totals = design_totals(e.design);
    text += row(e.design, totals, within_limits(r.limits, totals), true, "", e.prediction, e.simple,
                r.free_names.size());
  }
  return text;
}

}  // namespace swctt
