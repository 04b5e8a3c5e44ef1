#pragma once

#include <span>
#include <vector>

namespace swctt {

// The transport of one layer's tracers in the water, on a grid in the water
// volume v between the well and a radius: v = pi (r^2 - RW^2) H POR (1 - SOR).
// In v the radial flow is a uniform advection at the water rate Q (ft3/day),
// and the dispersion alpha |u| becomes d/dv (K dC/dv) with K = alpha |Q| G r,
// G = 2 pi H POR (1 - SOR). A uniform grid in v therefore has one Courant
// number everywhere: no cell near the well limits the step.
//
// The scheme, per step of length dt (Strang splitting, second order in time):
//   half a step of dispersion and hydrolysis, Crank-Nicolson (tridiagonal);
//   a whole step of advection, flux-limited Lax-Wendroff (monotonised-central
//     limiter):
//     second order in space and time where the profile is smooth, and no new
//     extrema where it is steep;
//   half a step of dispersion and hydrolysis again.
// Every part is in flux form, so what leaves a cell enters its neighbour or
// crosses the well or the outer face, and what A loses B gains: the balances
// close to rounding. Crank-Nicolson damps the grid's finest modes weakly where
// K dt / dv^2 is large, which happens only far out (K grows with r), where
// the physical spread of the bank already covers many cells.

/// The layer's geometry in the volume coordinate.
struct LayerGeometry {
  double RW = 0;  ///< well radius, ft
  double G = 0;   ///< 2 pi H POR (1 - SOR): water volume per ft of radius per ft of radius, ft

  /// The radius, ft, at which the water volume from the well is `v`, ft3.
  double radius(double v) const;
};

/// The uniform grid of a layer: `cells` cells of `dv` ft3 from the well out.
struct VolumeGrid {
  int cells = 0;
  double dv = 0;
};

/// Water-phase concentrations of A, B and C in each cell (A's total per
/// water volume is (1 + BETA) times its water concentration).
struct LayerTracers {
  std::vector<double> A, B, C;
};

/// Amounts (concentration x ft3) that crossed the well and the outer face
/// in a step: positive entering the layer at the well, positive leaving it
/// at the well (produced) and at the outer face.
struct StepFlows {
  double injected_A = 0, injected_C = 0;
  double produced_A = 0, produced_B = 0, produced_C = 0;
  double outer_A = 0, outer_B = 0, outer_C = 0;
  /// Water concentrations crossing the well face, mean over the step.
  double well_A = 0, well_B = 0, well_C = 0;
};

/// Concentrations of the water that enters at the well during injection.
struct Inlet {
  double A = 0, C = 0;
};

/// The Crank-Nicolson system of one tracer's dispersion (and decay) over a
/// step, factored once for every step of the same rate and length.
struct DispersionSystem {
  std::vector<double> left, right;  ///< half of K dt / dv^2 at each cell's inner and outer face
  std::vector<double> keep;         ///< the old level's weight on the right-hand side
  std::vector<double> factor;       ///< the elimination's multiplier of each row
  std::vector<double> pivot;        ///< 1 / the eliminated diagonal
  std::vector<double> lifted;       ///< right x pivot: the back substitution's weight
  /// 1 / the eliminated diagonal of a row that ends the system (no flux
  /// through its outer face), for a sweep over the cells up to it.
  std::vector<double> last_pivot;
  double decay = 0;  ///< k dt / 2: the decay's weight on each level
};

/// The transport operator of one layer: physics and grid fixed, state handed in.
class TransportOperator {
 public:
  /// `retardation` = 1 + BETA; `RATEK`, 1/day, the hydrolysis of A in the
  /// water; `dispersivity`, ft.
  TransportOperator(const LayerGeometry& geometry, const VolumeGrid& grid, double retardation,
                    double RATEK, double dispersivity);

  /// Zero concentrations on the grid.
  LayerTracers empty_layer() const;

  /// `steps` steps of `dt` days each at the water rate `Q`, ft3/day
  /// (positive: flowing out from the well, with `inlet` entering; negative:
  /// toward the well, produced), `each` called after every step with its
  /// flows. The Courant number |Q| dt / dv must be at most 1. The half
  /// steps of dispersion between two advections are taken as one.
  template <class Each>
  void flow(LayerTracers& t, double Q, double dt, int steps, const Inlet& inlet, Each&& each) {
    flow_together(std::span<LayerTracers>(&t, 1), Q, dt, steps, inlet,
                  [&](const StepFlows& f, std::size_t) { each(f); });
  }

  /// The same steps for several sets of tracers on this grid at once (the
  /// sectors of a layer), each moved exactly as flow() moves it alone;
  /// `each(flows, index)` is called for every set in order after each step.
  template <class Each>
  void flow_together(std::span<LayerTracers> sets, double Q, double dt, int steps,
                     const Inlet& inlet, Each&& each) {
    prepare(Q, dt);
    start_windows(sets, inlet);
    disperse(sets, half_A_, half_water_);
    for (int k = 0; k < steps; ++k) {
      for (std::size_t j = 0; j < sets.size(); ++j) {
        flows_[j] = advect_all(sets[j], windows_[j], Q, dt, inlet);
      }
      if (k + 1 < steps) {
        disperse(sets, whole_A_, whole_water_);
      } else {
        disperse(sets, half_A_, half_water_);
      }
      for (std::size_t j = 0; j < sets.size(); ++j) {
        narrow(sets[j], windows_[j]);
        each(flows_[j], j);
      }
    }
  }

  /// `dt` days with the well shut in: nothing moves (the dispersion is
  /// mechanical), A hydrolyses in the water, exactly.
  void shut_in(LayerTracers& t, double dt) const;

  /// The amounts in place: A counted in the water and the oil.
  double amount_A(const LayerTracers& t) const;
  double amount_B(const LayerTracers& t) const;
  double amount_C(const LayerTracers& t) const;

  const VolumeGrid& grid() const { return grid_; }

 private:
  // The cells of a set worth moving: A and B (which forms from A) in the
  // first `ester`, C in the first `cover`. Beyond them every concentration
  // is below a negligible share of the largest injected; those cells are
  // left as they are, still counted in place, so the balances close as
  // before, and each tracer's window follows only its own content.
  struct Window {
    std::size_t ester = 0, cover = 0;
  };
  void start_windows(std::span<LayerTracers> sets, const Inlet& inlet);
  void narrow(const LayerTracers& t, Window& w) const;

  // The systems of half and whole steps of `dt` at the rate `Q` (kept while
  // the rate and step stay).
  void prepare(double Q, double dt);
  void build(DispersionSystem& system, double s, double k, double dt, double Q) const;
  // A step of dispersion and hydrolysis of every set in its windows.
  void disperse(std::span<LayerTracers> sets, const DispersionSystem& A,
                const DispersionSystem& water);
  StepFlows advect_all(LayerTracers& t, Window& w, double Q, double dt, const Inlet& inlet);
  // Advects one tracer with retardation `s` in its first `cells` cells;
  // returns the amounts through the well face (signed: positive into the
  // layer) and the outer face (positive out) and the well face's mean
  // concentration.
  struct FaceAmounts {
    double well = 0, outer = 0, well_concentration = 0;
  };
  FaceAmounts advect(std::vector<double>& c, std::size_t cells, double s, double Q, double dt,
                     double inlet);

  LayerGeometry geometry_;
  VolumeGrid grid_;
  double retardation_, RATEK_, dispersivity_;
  std::vector<double> face_radius_;  ///< radius of faces 0..cells
  double prepared_Q_ = 0, prepared_dt_ = 0;
  DispersionSystem half_A_, half_water_, whole_A_, whole_water_;
  // The largest concentrations of A and C that entered so far: the scales of
  // what is negligible.
  double ester_scale_ = 0, cover_scale_ = 0;
  // Scratch of one step, kept to avoid allocation: the face fluxes, the
  // sweeps of A, B and C, and each set's windows and flows.
  std::vector<double> flux_, rhs_A_, rhs_B_, rhs_C_;
  std::vector<Window> windows_;
  std::vector<StepFlows> flows_;
};

}  // namespace swctt
