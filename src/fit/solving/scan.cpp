/*
 * Turns a LO, HI, STEP request into a checked list of values, then runs the model at each and
 * keeps the sum of squares and the adjusted curves. scan_grid does its refusing before any run
 * starts. run_scan then hands each index to the pool, and run_point fills the one ScanPoint with
 * that index, reading the grid, decks, misfit and adjustment that the tasks share.
 */
#include "fit/solving/scan.h"

#include <algorithm>
#include <cmath>

#include "fit/model/forward_model.h"
#include "fit/model/model_curve.h"
#include "parallel/thread_pool.h"
#include "state/error.h"
#include "state/list_items.h"
#include "state/stop_signal.h"
#include "stats/summary.h"

namespace swctt {

namespace {

// An Error from the run ends up in the point's failure text and ok stays false, so one value the
// model cannot take does not end the scan.
void run_point(const ScanGrid& grid, std::size_t i, const DeckValues& deck, const DeckValues& base,
               const Misfit& misfit, const ResponseAdjustment& adjustment, ForwardModel& model,
               ScanPoint& point) {
  point.value = grid.values[i];
  // The deck is shared by all points, so the grid value is written into a copy.
  DeckValues values = deck;
  try {
    set_value(grid.parameter, static_cast<float>(point.value), base, values);
    if (grid.parameter.kind == ParameterKind::kFlow) balance_last_flow(base, values);
    ModelResponse response = misfit.respond(model, values);
    // The scan shows the run's curves, read by the misfit or not.
    if (response.run == nullptr) response.run = &model.run(values);
    point.sum_of_squares = misfit.sum_of_squares(response, adjustment);
    point.rms = root_mean_square(point.sum_of_squares, misfit.size());
    point.a_curve = TracerModel(response, adjustment, Tracer::kA).points();
    point.b_curve = TracerModel(response, adjustment, Tracer::kB).points();
    point.ok = std::isfinite(point.sum_of_squares);
    if (!point.ok) point.failure = "the model's response is not finite";
  } catch (const Error& error) {
    point.failure = error.what();
  }
}

}  // namespace

ScanGrid scan_grid(const ScanSpec& spec, int layers) {
  const std::string name = upper_case(spec.name);
  const std::string text = upper_case(spec.text());
  ScanGrid grid;
  grid.parameter = parse_parameter_name(name, layers);
  if (is_response_kind(grid.parameter.kind)) {
    throw Error("--scan: '" + name +
                    "' is a value of the misfit alone; scan a deck value (SOR, "
                    "RATEK, XLMIX or a flow fraction)",
                2);
  }
  if (grid.parameter.kind == ParameterKind::kFlow && grid.parameter.layer == 0) {
    throw Error("--scan: name one flow fraction (FLOW1, ...)", 2);
  }
  // Written as a negation so that a STEP that is not a number is refused too.
  if (!(spec.step > 0) || spec.high < spec.low) {
    throw Error("--scan: '" + text + "': needs STEP > 0 and HI >= LO", 2);
  }
  const ValueRange& range = physical_range(grid.parameter.kind);
  if (!range.contains(spec.low) || !range.contains(spec.high)) {
    throw Error("--scan: '" + text + "': " + range_text(grid.parameter.name, range), 2);
  }
  // A last value within a millionth of a step of HI counts as on the grid.
  const double count = std::floor((spec.high - spec.low) / spec.step + 1e-6) + 1;
  // LO 0, HI 1 and STEP 0.1 give floor(10.000001) + 1 = 11 values. The limit is tested on the
  // double, before the cast to int below, which a huge count would overflow.
  if (count > static_cast<double>(kMostScanValues)) {
    throw Error("--scan: '" + text + "' has more than 1000 values", 2);
  }
  for (int i = 0; i < static_cast<int>(count); ++i) {
    // Computed from LO by index, since adding STEP again and again would pile up rounding.
    grid.values.push_back(static_cast<float>(spec.low + i * spec.step));
  }
  return grid;
}

std::vector<ScanPoint> run_scan(const ScanGrid& grid, const DeckValues& deck,
                                const DeckValues& base, const Misfit& misfit, ThreadPool& pool,
                                const StopSignal* stop, const ResponseAdjustment& adjustment) {
  // Sized before the tasks start, so each can write its own element while none of them moves.
  std::vector<ScanPoint> points(grid.values.size());
  pool.parallel_for(points.size(), [&](std::size_t i) {
    // A stop starts no further run.
    check_stop(stop);
    ForwardModel model;
    run_point(grid, i, deck, base, misfit, adjustment, model, points[i]);
  });
  return points;
}

}  // namespace swctt
