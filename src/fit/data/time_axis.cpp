#include "fit/data/time_axis.h"

#include <cmath>

#include "output/number_text.h"
#include "state/error.h"
#include "state/shown_text.h"

namespace swctt {

namespace {

std::string column_text(const MeasuredData& data) {
  return "column " + std::to_string(data.axis_column) + " (" + data.axis_header + ")";
}

}  // namespace

void check_production_rate(const MeasuredData& data, double QPTOT) {
  if (data.placed || (QPTOT > 0 && std::isfinite(QPTOT))) return;
  throw Error("measured data " + shown_name(data.name) + " " + column_text(data) +
              ": the times need the deck's production rate to give volumes, and its QPTOT is " +
              significant_text(QPTOT, 6));
}

void place_on_volumes(MeasuredData& data, double QPTOT) {
  if (data.placed) return;
  check_production_rate(data, QPTOT);
  for (MeasuredPoint& p : data.points) p.volume = p.time * QPTOT;
  data.placed = true;
}

std::optional<std::string> time_axis_warning(const MeasuredData& data, const DeckValues& deck) {
  if (data.axis == MeasuredAxis::kVolume) return std::nullopt;
  double shares = 0;
  for (const LayerInputs& layer : deck.layers) shares += layer.FPROD;
  // Reals that add up to 1 in decimal may miss it by their rounding.
  if (std::abs(shares - 1) <= 1e-6) return std::nullopt;
  return "the layers' FPROD add up to " + significant_text(shares, 6) +
         ", not 1: the model produces " + significant_text(shares, 6) +
         " x QPTOT, while the measured times stand at the volume QPTOT x t; give the volumes";
}

std::string axis_text(const MeasuredData& data, double QPTOT) {
  if (data.axis == MeasuredAxis::kVolume) {
    return column_text(data) + ", the cumulative produced volume in bbl";
  }
  return column_text(data) + ", " + (data.axis == MeasuredAxis::kHours ? "hours" : "days") +
         " since the production start, at QPTOT = " + significant_text(QPTOT, 7) + " bbl/day";
}

}  // namespace swctt
