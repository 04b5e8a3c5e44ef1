#pragma once

#include <optional>
#include <vector>

#include "field/drift.h"
#include "field/layer_motion.h"

namespace swctt {

/// A layer around the well, in equal sectors, each the layer's radial grid
/// along its direction: the well's flow, the dispersion and the hydrolysis
/// act along each sector as in the radial model, with the sector standing
/// for the whole layer (so the layer's amounts and produced concentrations
/// are the means over the sectors), and the drift moves the tracers across
/// cells and sectors (drift.h). Without a drift every sector holds the radial
/// model's levels. When every drift of the test lies along one line and the
/// sectors are even in number, the sectors on the two sides of that line are
/// mirror images: one side is computed, the other copied.
class ArealMotion final : public LayerMotion {
 public:
  /// `share_identical`: while no drift has acted, run one sector for all.
  ArealMotion(TransportOperator& op, const LayerGeometry& geometry, const Schedule& schedule,
              int sectors, int subdivision, double retardation, double RATEK, bool share_identical);

  void shut_in(const SchedulePeriod& p, double days, StepFlows& lost) override;
  void flow(const SchedulePeriod& p, double Q, double dt, int steps, const Inlet& inlet,
            const std::function<void(const StepFlows&)>& each) override;
  double amount_A() const override;
  double amount_B() const override;
  double amount_C() const override;

 private:
  // Every sector its own levels (from the one shared so far).
  void spread();
  // The sectors computed: all of them, one alone while shared, or one side
  // of the drift's line.
  int computed() const;
  void mirror();
  double mean(double (TransportOperator::*amount)(const LayerTracers&) const) const;
  // The move kept in `kept`, made anew for another distance or direction:
  // every step of a flowing period moves alike.
  DriftMove& kept_move(std::optional<DriftMove>& kept, double distance, double direction);

  TransportOperator& op_;
  SectorGrid grid_;
  double retardation_, RATEK_;
  bool shared_, symmetric_;
  std::vector<LayerTracers> sectors_;
  std::optional<DriftMove> water_move_, ester_move_;  // of the steps of a flowing period
};

}  // namespace swctt
