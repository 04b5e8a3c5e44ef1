/*
 * Carries a layer's tracers through shut-ins and flowing periods in sectors around the well,
 * computing as few sectors as the drifts allow. The constructor scans the schedule for a common
 * drift line and for the last drifting period. The period calls then split the shared sector
 * before a drift, or merge the sectors once no drift is left. A merge discards the separate
 * levels, so periods are expected in schedule order.
 */
#include "field/areal_motion.h"

#include <cmath>
#include <utility>

#include "state/error.h"

namespace swctt {

namespace {

// The direction of the first drift, and whether every drift lies along it
// (either way).
struct DriftLine {
  double axis = 0;
  bool one_line = true;
};

// Takes the first non-zero drift as the axis and tests whether each later one differs from it by a
// whole number of half turns. Directions 30 and 210 give 180 / 180 = 1 and share a line; 30 and 75
// give 0.25 and do not.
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
                         const Schedule& schedule, const FieldSettings& settings,
                         double retardation, double RATEK)
    : op_(op),
      retardation_(retardation),
      RATEK_(RATEK),
      shared_(settings.share_identical_sectors),
      merge_(settings.merge_sectors_after_drift) {
  const int sectors = settings.sectors;
  if (sectors < 1 || settings.subdivision < 1) {
    throw Error("the areal field model needs at least 1 sector and a subdivision of at least 1");
  }
  const DriftLine line = drift_line(schedule);
  grid_ = {geometry, op.grid(), sectors, settings.subdivision, line.axis};
  // With an odd count one sector would straddle the line and have no partner to copy.
  symmetric_ = line.one_line && sectors % 2 == 0;
  for (std::size_t i = 0; i < schedule.periods.size(); ++i) {
    const SchedulePeriod& p = schedule.periods[i];
    drifts_.push_back({p.drift, p.drift_direction});
    if (p.drift != 0) last_drift_ = i;
  }
  sectors_.assign(shared_ ? 1 : sectors, op.empty_layer());
}

// Averaging the computed sectors alone gives the mean of all, since a mirrored half holds the same
// levels: for 4, 2, 2, 4 the two computed give (4 + 2) / 2 = 3, as all four do. The last drifting
// period itself does not merge, because its moves still need separate sectors.
void ArealMotion::merge_after_last_drift(std::size_t period) {
  if (!merge_ || shared_ || (last_drift_ && period <= *last_drift_)) return;
  const int n = computed();
  LayerTracers mean = op_.empty_layer();
  for (std::vector<double> LayerTracers::*tracer :
       {&LayerTracers::A, &LayerTracers::B, &LayerTracers::C}) {
    std::vector<double>& into = mean.*tracer;
    for (int j = 0; j < n; ++j) {
      const std::vector<double>& from = sectors_[static_cast<std::size_t>(j)].*tracer;
      for (std::size_t i = 0; i < into.size(); ++i) into[i] += from[i];
    }
    for (double& v : into) v /= n;
  }
  sectors_.clear();
  sectors_.push_back(std::move(mean));
  shared_ = true;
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
  // Sector j pairs with sectors - 1 - j: of 8 sectors, 0 is copied to 7 and 3 to 4. The drift
  // moves read both halves, so the copy must be made before them.
  for (int j = 0; j < grid_.sectors / 2; ++j) sectors_[grid_.sectors - 1 - j] = sectors_[j];
}

void ArealMotion::shut_in(std::size_t period, double days, StepFlows& lost) {
  const Drift& drift = drifts_.at(period);
  if (drift.speed == 0) {
    merge_after_last_drift(period);
    for (int j = 0; j < computed(); ++j) op_.shut_in(sectors_[j], days);
    mirror();
    return;
  }
  spread();
  // This call also hydrolyses A into B, so op_.shut_in must not run as well.
  const DriftLoss loss = drift_shut_in(grid_, sectors_, retardation_, RATEK_, drift, days);
  lost.outer_A += loss.A;
  lost.outer_B += loss.B;
  lost.outer_C += loss.C;
}

void ArealMotion::flow(std::size_t period, double Q, double dt, int steps, const Inlet& inlet,
                       const std::function<void(const StepFlows&)>& each) {
  const Drift& drift = drifts_.at(period);
  if (drift.speed != 0) spread();
  merge_after_last_drift(period);
  // Counted after the spread and the merge, since both can change it.
  const int n = computed();
  // With 8 mirrored sectors, 4 are computed and each weighs 0.25.
  const double share = 1.0 / n;
  // Without a drift the sectors run the period through; with one, step by
  // step with the drift's move after each.
  const int batch = drift.speed == 0 ? steps : 1;
  const std::span<LayerTracers> computed_sectors(sectors_.data(), static_cast<std::size_t>(n));
  for (int done = 0; done < steps; done += batch) {
    StepFlows sum;
    op_.flow_together(computed_sectors, Q, dt, batch, inlet,
                      [&](const StepFlows& f, std::size_t j) {
                        add_scaled(sum, f, share);
                        // The step's sum is complete only with the last computed sector, so this
                        // relies on a step's sectors being reported in order, before the next step
                        // begins.
                        if (j + 1 < computed_sectors.size()) return;
                        if (drift.speed == 0) {
                          each(sum);
                          sum = StepFlows{};
                        }
                      });
    mirror();
    if (drift.speed != 0) {
      const double water = drift.speed * dt;
      const DriftLoss loss =
          drift_step(sectors_, retardation_, kept_move(water_move_, water, drift.direction),
                     kept_move(ester_move_, water / retardation_, drift.direction));
      // The losses already cover all sectors and are divided by their number, so they are added
      // without the share.
      sum.outer_A += loss.A;
      sum.outer_B += loss.B;
      sum.outer_C += loss.C;
      each(sum);
    }
  }
}

// Keeping a move also keeps the landing places it has worked out, which depend only on the grid,
// distance and direction. Water and ester have a slot each because drift_step uses both moves at
// once.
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
