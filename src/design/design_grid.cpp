/*
 * Enumerates the designs of a grid over varied plan values, evaluates them one by one or on a
 * thread pool, and picks the one with the smallest SOR error. search_designs sizes the result
 * vector first and lets each task fill only its own slot, then looks for the best over the filled
 * grid. check_limits_met walks the same grid with the totals alone, so limits that cannot be met
 * are found without a forward run. Grid order ties an index to its values throughout.
 */
#include "design/design_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "fit/model/forward_model.h"
#include "output/number_text.h"
#include "parallel/thread_pool.h"
#include "state/error.h"

namespace swctt {

namespace {

// A failure becomes text in `out`, so one bad design does not end the search. `evaluated` is set
// last and therefore stays false when the run throws; exceptions other than Error pass through.
void evaluate(const Design& design, const DesignAssumptions& assumptions, GridDesign& out) {
  const DataSetInputs& d = design.deck.data_set;
  // The durations of the deck count only without a schedule. TINJ equal to TFLOW passes.
  if (!design.deck.field && d.TINJ > d.TFLOW) {
    out.failure = "the slug (TINJ " + shortest_text(d.TINJ) +
                  " days) is longer than the injection (TFLOW " + shortest_text(d.TFLOW) + " days)";
    return;
  }
  try {
    ForwardModel model;
    const DesignEvaluation e = evaluate_design(design, assumptions, model, nullptr);
    out.prediction = e.prediction;
    out.simple = e.simple;
    out.forward_runs = e.forward_runs;
    out.evaluated = true;
  } catch (const Error& error) {
    out.failure = error.what();
  }
}

// The SOR error of a candidate design: none beyond the limits or undetermined.
std::optional<double> candidate_error(const GridDesign& g) {
  const double error = g.prediction.sor_error();
  if (!g.within_limits || !g.evaluated || !std::isfinite(error)) return std::nullopt;
  return error;
}

// A minimax over the drifts: errors {0.01, 0.05} lose to {0.03, 0.04}, since 0.04 is below 0.05,
// and the index returned is that of the 0.04. Without a drift axis each group holds one design,
// which makes this a plain minimum.
std::optional<std::size_t> best_design(const DesignGrid& grid) {
  const auto drift = std::find_if(grid.axes.begin(), grid.axes.end(),
                                  [](const DesignAxis& a) { return a.value == PlanValue::kDrift; });
  // Each design of the other axis with its drifts, in grid order: with the
  // drift the first axis, the other axis's value k has designs k, k + n, ...
  std::vector<std::vector<std::size_t>> groups;
  if (drift == grid.axes.end()) {
    for (std::size_t i = 0; i < grid.designs.size(); ++i) groups.push_back({i});
  } else {
    const std::size_t drifts = drift->values.size();
    const std::size_t others = grid.designs.size() / drifts;
    const bool first = drift == grid.axes.begin();
    for (std::size_t k = 0; k < others; ++k) {
      std::vector<std::size_t>& group = groups.emplace_back();
      // With 3 drifts and 2 other values, k = 1 collects 1, 3, 5 when the drift is the first axis
      // and 3, 4, 5 when it is the second.
      for (std::size_t d = 0; d < drifts; ++d)
        group.push_back(first ? d * others + k : k * drifts + d);
    }
  }
  std::optional<std::size_t> best;
  double least = 0;
  for (const std::vector<std::size_t>& group : groups) {
    std::optional<std::size_t> worst;
    double largest = 0;
    bool candidate = true;
    for (const std::size_t i : group) {
      const std::optional<double> error = candidate_error(grid.designs[i]);
      if (!error) {
        candidate = false;
        break;
      }
      if (!worst || *error > largest) {
        worst = i;
        largest = *error;
      }
    }
    if (!candidate) continue;
    // The strict comparison keeps the earlier group when two are equal.
    if (!best || largest < least) {
      best = worst;
      least = largest;
    }
  }
  return best;
}

}  // namespace

Design grid_design(const Design& plan, const std::vector<DesignAxis>& axes,
                   const std::vector<double>& values) {
  Design design = plan;
  for (std::size_t k = 0; k < axes.size(); ++k) set_axis_value(axes[k], values[k], design);
  return design;
}

void check_limits_met(const Design& plan, const std::vector<DesignAxis>& axes,
                      const std::vector<DesignLimit>& limits) {
  if (limits.empty()) return;
  const std::size_t size = grid_size(axes);
  // Each minimum is taken on its own, so the three totals in the message may belong to different
  // designs. They are complete when the throw is reached, because a design that fits returns
  // early.
  DesignTotals least{std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::infinity(),
                     std::numeric_limits<std::size_t>::max()};
  for (std::size_t i = 0; i < size; ++i) {
    const DesignTotals totals = design_totals(grid_design(plan, axes, grid_values(axes, i)));
    if (within_limits(limits, totals)) return;
    least.injected = std::min(least.injected, totals.injected);
    least.days = std::min(least.days, totals.days);
    least.samples = std::min(least.samples, totals.samples);
  }
  throw Error(std::string(axes.empty() ? "the plan does not meet" : "no design of the grid meets") +
                  " the limits (" + limits_text(limits) + "): the least " +
                  (axes.empty() ? "it needs" : "the grid reaches") + " is INJECTED " +
                  significant_text(least.injected, 6) + " bbl, DAYS " +
                  significant_text(least.days, 6) + ", SAMPLES " + std::to_string(least.samples),
              2);
}

DesignGrid search_designs(const Design& plan, const std::vector<DesignAxis>& axes,
                          const std::vector<DesignLimit>& limits,
                          const DesignAssumptions& assumptions, ThreadPool* pool,
                          const std::function<void()>& done, const StopSignal* stop) {
  DesignGrid grid;
  grid.axes = axes;
  grid.limits = limits;
  grid.designs.resize(grid_size(axes));
  const auto one = [&](std::size_t i) {
    check_stop(stop);
    // The reference stays valid because `designs` got its full size beforehand and is not resized
    // while tasks run.
    GridDesign& g = grid.designs[i];
    g.values = grid_values(axes, i);
    const Design design = grid_design(plan, axes, g.values);
    g.totals = design_totals(design);
    g.within_limits = within_limits(limits, g.totals);
    // Designs beyond the limits are run too, so that their errors can be shown; candidate_error
    // keeps them from being chosen.
    evaluate(design, assumptions, g);
    if (done) done();
  };
  if (pool != nullptr) {
    pool->parallel_for(grid.designs.size(), one);
  } else {
    for (std::size_t i = 0; i < grid.designs.size(); ++i) one(i);
  }
  // Reads every slot, so it relies on parallel_for returning only when all tasks are done.
  grid.best = best_design(grid);
  return grid;
}

}  // namespace swctt
