/*
 * Turns measured times into produced volumes with the deck's production rate, and describes the
 * data's axis column for messages.
 */
#include "fit/time_axis.h"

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

void place_on_volumes(MeasuredData& data, double QPTOT) {
  // Data already placed keep their volumes, even if a later call brings another QPTOT.
  if (data.placed) return;
  // Written as a negation so that NaN is refused along with zero and negative rates.
  if (!(QPTOT > 0) || !std::isfinite(QPTOT)) {
    throw Error("measured data " + shown_name(data.name) + " " + column_text(data) +
                ": the times need the deck's production rate to give volumes, and its QPTOT is " +
                significant_text(QPTOT, 6));
  }
  // A time of 0.5 at a QPTOT of 500 gives a volume of 250.
  for (MeasuredPoint& p : data.points) p.volume = p.time * QPTOT;
  data.placed = true;
}

std::string axis_text(const MeasuredData& data, double QPTOT) {
  if (data.axis == MeasuredAxis::kVolume) {
    return column_text(data) + ", the cumulative produced volume in bbl";
  }
  return column_text(data) + ", " + (data.axis == MeasuredAxis::kHours ? "hours" : "days") +
         " since the production start, at QPTOT = " + significant_text(QPTOT, 7) + " bbl/day";
}

}  // namespace swctt
