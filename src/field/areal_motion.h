#pragma once

#include <optional>
#include <vector>

#include "field/drift.h"
#include "field/field_model.h"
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
/// mirror images: one side is computed, the other copied. After the last
/// drift, nothing couples the sectors and each moves by the same linear
/// transport, so the well (their mean) sees only their mean: one sector of
/// their mean levels may stand for all.
class ArealMotion final : public LayerMotion {
 public:
  /// `settings`: the sectors, their parts, and whether one sector stands for
  /// all while they are equal (no drift yet) and after the last drift.
  ArealMotion(TransportOperator& op, const LayerGeometry& geometry, const Schedule& schedule,
              const FieldSettings& settings, double retardation, double RATEK);

  void shut_in(std::size_t period, double days, StepFlows& lost) override;
  void flow(std::size_t period, double Q, double dt, int steps, const Inlet& inlet,
            const std::function<void(const StepFlows&)>& each) override;
  double amount_A() const override;
  double amount_B() const override;
  double amount_C() const override;

 private:
  // Every sector its own levels (from the one shared so far).
  void spread();
  // One sector of the sectors' mean levels for all, once no drift is to come.
  void merge_after_last_drift(std::size_t period);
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
  std::vector<Drift> drifts_;              // of each period
  std::optional<std::size_t> last_drift_;  // the last period with a drift
  bool shared_, symmetric_, merge_;
  std::vector<LayerTracers> sectors_;
  std::optional<DriftMove> water_move_, ester_move_;  // of the steps of a flowing period
};

}  // namespace swctt
