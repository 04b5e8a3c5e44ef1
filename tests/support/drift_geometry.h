#pragma once

// The exact geometry of a cover tracer's bank carried by drift, without
// dispersion: the reference that the areal model's tests compare against.
// Positions are in the plane of the layer, lengths in ft; a bank is an
// annulus (a disc when its inner radius is 0) around the well, shifted by the
// drift's displacement. Nothing here runs a model.

namespace swctt::test {

/// An annulus of the injected tracer, r_inner <= |x - (shift, 0)| <= r_outer.
struct ShiftedBank {
  double r_inner = 0.0;
  double r_outer = 0.0;
  double shift = 0.0;  ///< drift x time, along the x axis
};

/// The radius of the water volume `volume` (ft3) around the well in a layer
/// of thickness `h` (ft) and porosity `por`: pi r^2 h por = volume.
double radius_of_water_volume(double volume, double h, double por);

/// The share of the circle |x| = rho (its circumference) that lies inside
/// the bank: the produced concentration over the injected one when the
/// well, drawing radially, takes in the water at radius rho.
double share_of_circle_in_bank(double rho, const ShiftedBank& bank);

/// The area shared by the disc |x| <= rho and the bank.
double area_of_disc_in_bank(double rho, const ShiftedBank& bank);

/// The share of the bank's tracer produced once the well has drawn in the
/// disc of radius rho: area_of_disc_in_bank / the bank's area.
double recovery_within(double rho, const ShiftedBank& bank);

}  // namespace swctt::test
