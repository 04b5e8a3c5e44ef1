#pragma once

#include <cstddef>
#include <functional>

#include "field/transport.h"

namespace swctt {

/// How a layer's tracers move through the periods of a test: along one
/// radius (RadialMotion), or around the well when the water drifts
/// (ArealMotion, areal_motion.h). Amounts are the layer's, concentration x ft3.
class LayerMotion {
 public:
  virtual ~LayerMotion() = default;

  /// `days` with the well shut in during the schedule's period `period`
  /// (from 0); what drifts beyond the grid is added to `lost`'s outer amounts.
  virtual void shut_in(std::size_t period, double days, StepFlows& lost) = 0;

  /// `steps` transport steps of `dt` days at the water rate `Q` during the
  /// schedule's period `period`, `each` called after every step with its flows.
  virtual void flow(std::size_t period, double Q, double dt, int steps, const Inlet& inlet,
                    const std::function<void(const StepFlows&)>& each) = 0;

  /// The amounts in place, A counted in the water and the oil.
  virtual double amount_A() const = 0;
  virtual double amount_B() const = 0;
  virtual double amount_C() const = 0;
};

/// A layer along one radius: the transport operator on one set of tracers.
class RadialMotion final : public LayerMotion {
 public:
  explicit RadialMotion(TransportOperator& op) : op_(op), tracers_(op.empty_layer()) {}

  void shut_in(std::size_t, double days, StepFlows&) override { op_.shut_in(tracers_, days); }
  void flow(std::size_t, double Q, double dt, int steps, const Inlet& inlet,
            const std::function<void(const StepFlows&)>& each) override {
    op_.flow(tracers_, Q, dt, steps, inlet, each);
  }
  double amount_A() const override { return op_.amount_A(tracers_); }
  double amount_B() const override { return op_.amount_B(tracers_); }
  double amount_C() const override { return op_.amount_C(tracers_); }

 private:
  TransportOperator& op_;
  LayerTracers tracers_;
};

}  // namespace swctt
