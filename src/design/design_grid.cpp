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

void evaluate(const Design& design, const DesignAssumptions& assumptions, GridDesign& out) {
  const DataSetInputs& d = design.deck.data_set;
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
    GridDesign& g = grid.designs[i];
    g.values = grid_values(axes, i);
    const Design design = grid_design(plan, axes, g.values);
    g.totals = design_totals(design);
    g.within_limits = within_limits(limits, g.totals);
    evaluate(design, assumptions, g);
    if (done) done();
  };
  if (pool != nullptr) {
    pool->parallel_for(grid.designs.size(), one);
  } else {
    for (std::size_t i = 0; i < grid.designs.size(); ++i) one(i);
  }
  for (std::size_t i = 0; i < grid.designs.size(); ++i) {
    const GridDesign& g = grid.designs[i];
    const double error = g.prediction.sor_error();
    if (!g.within_limits || !g.evaluated || !std::isfinite(error)) continue;
    if (!grid.best || error < grid.designs[*grid.best].prediction.sor_error()) grid.best = i;
  }
  return grid;
}

}  // namespace swctt
