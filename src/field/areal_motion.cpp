#include "field/areal_motion.h"

#include <cmath>

#include "state/error.h"

namespace swctt {

namespace {

// The direction of the first drift, and whether every drift lies along it
// (either way).
struct DriftLine {
  double axis = 0;
  bool one_line = true;
};

DriftLine drift_line(const Schedule& schedule) {
  DriftLine line;
  bool first = true;
  for (const SchedulePeriod& p : schedule.periods) {
    if (p.drift == 0) continue;
    if (first) {
      line.axis = p.drift_direction;
      first = false;
      continue;
    }
    const double turns = (p.drift_direction - line.axis) / 180;
    if (turns != std::round(turns)) line.one_line = false;
  }
  return line;
}

void add_scaled(StepFlows& sum, const StepFlows& f, double w) {
  sum.injected_A += w * f.injected_A;
  sum.injected_C += w * f.injected_C;
  sum.produced_A += w * f.produced_A;
  sum.produced_B += w * f.produced_B;
  sum.produced_C += w * f.produced_C;
  sum.outer_A += w * f.outer_A;
  sum.outer_B += w * f.outer_B;
  sum.outer_C += w * f.outer_C;
  sum.well_A += w * f.well_A;
  sum.well_B += w * f.well_B;
  sum.well_C += w * f.well_C;
}

}  // namespace

ArealMotion::ArealMotion(TransportOperator& op, const LayerGeometry& geometry,
                         const Schedule& schedule, int sectors, int subdivision, double retardation,
                         double RATEK, bool share_identical)
    : op_(op), retardation_(retardation), RATEK_(RATEK), shared_(share_identical) {
  if (sectors < 1 || subdivision < 1) {
    throw Error("the areal field model needs at least 1 sector and a subdivision of at least 1");
  }
  const DriftLine line = drift_line(schedule);
  grid_ = {geometry, op.grid(), sectors, subdivision, line.axis};
  symmetric_ = line.one_line && sectors % 2 == 0;
  sectors_.assign(shared_ ? 1 : sectors, op.empty_layer());
}

int ArealMotion::computed() const {
  if (shared_) return 1;
  return symmetric_ ? grid_.sectors / 2 : grid_.sectors;
}

void ArealMotion::spread() {
  if (!shared_) return;
  sectors_.assign(grid_.sectors, sectors_[0]);
  shared_ = false;
}

void ArealMotion::mirror() {
  if (shared_ || !symmetric_) return;
  for (int j = 0; j < grid_.sectors / 2; ++j) sectors_[grid_.sectors - 1 - j] = sectors_[j];
}

void ArealMotion::shut_in(const SchedulePeriod& p, double days, StepFlows& lost) {
  if (p.drift == 0) {
    for (int j = 0; j < computed(); ++j) op_.shut_in(sectors_[j], days);
    mirror();
    return;
  }
  spread();
  const DriftLoss loss =
      drift_shut_in(grid_, sectors_, retardation_, RATEK_, {p.drift, p.drift_direction}, days);
  lost.outer_A += loss.A;
  lost.outer_B += loss.B;
  lost.outer_C += loss.C;
}

void ArealMotion::flow(const SchedulePeriod& p, double Q, double dt, int steps, const Inlet& inlet,
                       const std::function<void(const StepFlows&)>& each) {
  if (p.drift != 0) spread();
  const int n = computed();
  const double share = 1.0 / n;
  // Without a drift the sectors run the period through; with one, step by
  // step with the drift's move after each.
  const int batch = p.drift == 0 ? steps : 1;
  const std::span<LayerTracers> computed_sectors(sectors_.data(), static_cast<std::size_t>(n));
  for (int done = 0; done < steps; done += batch) {
    StepFlows sum;
    op_.flow_together(computed_sectors, Q, dt, batch, inlet,
                      [&](const StepFlows& f, std::size_t j) {
                        add_scaled(sum, f, share);
                        if (j + 1 < computed_sectors.size()) return;
                        if (p.drift == 0) {
                          each(sum);
                          sum = StepFlows{};
                        }
                      });
    mirror();
    if (p.drift != 0) {
      const double water = p.drift * dt;
      const DriftLoss loss =
          drift_step(sectors_, retardation_, kept_move(water_move_, water, p.drift_direction),
                     kept_move(ester_move_, water / retardation_, p.drift_direction));
      sum.outer_A += loss.A;
      sum.outer_B += loss.B;
      sum.outer_C += loss.C;
      each(sum);
    }
  }
}

DriftMove& ArealMotion::kept_move(std::optional<DriftMove>& kept, double distance,
                                  double direction) {
  if (!kept || kept->distance() != distance || kept->direction() != direction) {
    kept.emplace(grid_, distance, direction);
  }
  return *kept;
}

double ArealMotion::mean(double (TransportOperator::*amount)(const LayerTracers&) const) const {
  const int n = computed();
  double sum = 0;
  for (int j = 0; j < n; ++j) sum += (op_.*amount)(sectors_[j]);
  return sum / n;
}

double ArealMotion::amount_A() const { return mean(&TransportOperator::amount_A); }
double ArealMotion::amount_B() const { return mean(&TransportOperator::amount_B); }
double ArealMotion::amount_C() const { return mean(&TransportOperator::amount_C); }

}  // namespace swctt
