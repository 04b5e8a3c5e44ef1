#pragma once

#include <vector>

#include "field/transport.h"

namespace swctt {

// Drift: the reservoir's own flow, a uniform interstitial water velocity
// that carries the bank away from the well. It breaks the radial symmetry,
// so a drifting layer is held as sectors around the well, each the layer's
// radial grid along its own direction; the well's flow and the dispersion
// act along each sector as in the radial model, and the drift moves the
// tracers between cells and sectors.
//
// The drift moves a field rigidly. A move cuts every cell into parts of
// equal water volume and puts each part whole into the cell where its centre
// lands: every cell of the sectors holds the same water volume, so the
// amounts are only moved, never made or lost, but for what lands beyond the
// grid's outer face, which is counted. In a shut-in the drift is the only
// motion and the moves are made from the period's start (drift_shut_in), so
// no time step and no near-well cell limits them.

/// The water's own velocity in a period: ft/day, toward `direction`
/// degrees (counter-clockwise from the x axis of the layer).
struct Drift {
  double speed = 0;
  double direction = 0;
};

/// A layer's radial grid repeated in `sectors` equal sectors around the well.
struct SectorGrid {
  LayerGeometry geometry;
  VolumeGrid grid;
  int sectors = 0;
  /// Each cell is cut into subdivision x subdivision parts for a move.
  int subdivision = 4;
  /// Direction of sector 0's first edge, degrees: sector j spans j to j + 1
  /// sector widths from it, so that about this axis sectors j and
  /// sectors - 1 - j are mirror images.
  double axis = 0;
};

/// Amounts (concentration x ft3, the layer's own: the mean over the sectors
/// of each sector's amount as a whole layer) carried beyond the outer face.
struct DriftLoss {
  double A = 0, B = 0, C = 0;
};

/// One move of the drift on a grid: where each part of every cell lands,
/// worked out when first needed and kept, so that the same move can be
/// applied to several fields (B and C in a shut-in, every step of a flowing
/// period).
class DriftMove {
 public:
  /// A move by `distance` ft toward `direction` degrees.
  DriftMove(const SectorGrid& g, double distance, double direction);

  /// Moves `field` (one vector of water concentrations per sector); returns
  /// the amount, in the units of the field's concentrations x ft3, that
  /// lands beyond the grid. When the move lies along the grid's axis, either
  /// way, the result is mirror-symmetric exactly.
  double apply(std::vector<std::vector<double>>& field);

  double distance() const { return distance_; }
  double direction() const { return direction_; }

 private:
  // Where the centre of a part lands: the cell (sector, cell), or cell ==
  // cells beyond the outer face.
  struct Landing {
    int sector = 0, cell = 0;
  };
  Landing land(int sector, int cell, int a, int b) const;
  // The sector of the direction of (x, y): the one of its angle's floor in
  // sector widths. A part mostly lands in its own sector or a neighbour,
  // found by the sides of their edges where it lies clearly inside; only
  // near an edge (or farther) is the angle itself computed.
  int sector_of(double x, double y, int near) const;

  SectorGrid g_;
  double distance_, direction_, width_;
  double dx_ = 0, dy_ = 0;  // the move in the frame of the grid's axis
  bool along_axis_ = false;
  std::vector<double> radius_, cos_, sin_;  // of the parts' centres
  std::vector<double> edge_x_, edge_y_;     // the sectors' edges' directions
  std::vector<Landing> landings_;           // of every part, once known
  std::vector<bool> known_;                 // per cell of the sectors
};

/// Moves the field `field` (one vector of water concentrations per sector)
/// by `distance` ft toward `direction` degrees; returns the amount, in the
/// units of the field's concentrations x ft3, that lands beyond the grid.
/// When the move lies along the grid's axis, either way, the result is
/// mirror-symmetric exactly.
double move_field(const SectorGrid& g, std::vector<std::vector<double>>& field, double distance,
                  double direction);

/// `days` of shut-in with the water drifting at `drift`: the cover tracer C
/// and B move with the water, A at the drift over `retardation` (1 + BETA)
/// while it hydrolyses in the water at `RATEK`, and the B each moment forms
/// moves on with the water from where the A was. Every tracer is moved from
/// its place at the period's start.
DriftLoss drift_shut_in(const SectorGrid& g, std::vector<LayerTracers>& sectors, double retardation,
                        double RATEK, const Drift& drift, double days);

/// One move of every sector's tracers by the drift (while the well flows):
/// B and C by `water`, A by `ester` (the water's move over `retardation`).
DriftLoss drift_step(std::vector<LayerTracers>& sectors, double retardation, DriftMove& water,
                     DriftMove& ester);

}  // namespace swctt
