#pragma once

#include <cstddef>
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

/// Where the parts of a grid's cells lie and in which cell a point lies:
/// the landings of the drift's moves. Coordinates are in the frame of the
/// grid's axis (x along it).
class PartPlaces {
 public:
  explicit PartPlaces(const SectorGrid& g);

  /// A cell of the sectors, or cell == cells beyond the outer face.
  struct Landing {
    int sector = 0, cell = 0;
  };
  /// The centre of part (a, b) of cell `cell` of sector `sector` (a along
  /// the radius, b around the well).
  double x(int sector, int cell, int a, int b) const { return radius(cell, a) * cos(sector, b); }
  double y(int sector, int cell, int a, int b) const { return radius(cell, a) * sin(sector, b); }
  double radius(int cell, int a) const { return radius_[at(cell, a)]; }
  double cos(int sector, int b) const { return cos_[at(sector, b)]; }
  double sin(int sector, int b) const { return sin_[at(sector, b)]; }
  /// Where the point (x, y) lies, searched first in sector `near` and its
  /// neighbours. The wellbore holds none of the layer's water: a point in it
  /// lies in the first cell.
  Landing land(double x, double y, int near) const;

 private:
  std::size_t at(int whole, int part) const {
    return static_cast<std::size_t>(whole) * static_cast<std::size_t>(g_.subdivision) +
           static_cast<std::size_t>(part);
  }
  // The sector of the direction of (x, y): the one of its angle's floor in
  // sector widths. A part mostly lands in its own sector or a neighbour,
  // found by the sides of their edges where it lies clearly inside; only
  // near an edge (or farther) is the angle itself computed.
  int sector_of(double x, double y, int near) const;

  SectorGrid g_;
  double width_;
  // The cells of water within a radius r are this factor x r^2 less those
  // the wellbore would hold.
  double cells_per_square_ft_, well_cells_;
  std::vector<double> radius_, cos_, sin_;  // of the parts' centres
  std::vector<double> edge_x_, edge_y_;     // the sectors' edges' directions
};

/// A move by `distance` ft toward `direction` degrees in the frame of the
/// grid's axis; along that axis (either way, the sectors even in number) it
/// is (+-distance, 0) exactly, so that mirrored parts land in mirrored cells.
struct Shift {
  double dx = 0, dy = 0;
  bool along_axis = false;
};
Shift shift_of(const SectorGrid& g, double distance, double direction);

/// One move of the drift on a grid: where each part of every cell lands,
/// worked out when first needed and kept, so that the same move can be
/// applied to several fields (every step of a flowing period).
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
  using Landing = PartPlaces::Landing;

  SectorGrid g_;
  double distance_, direction_;
  Shift shift_;
  PartPlaces places_;
  std::vector<Landing> landings_;  // of every part, once known
  std::vector<bool> known_;        // per cell of the sectors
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
