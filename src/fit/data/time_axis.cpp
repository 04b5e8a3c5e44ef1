/*
 * Gives samples measured against time a produced volume, either from the deck's constant rate or
 * from a recorded history, and words the messages that tell the user which was used. Placing sets
 * the volumes together with the flag and the source; the warning and the axis text read that
 * source later, so they belong after placing.
 */
#include "fit/data/time_axis.h"

#include <cmath>

#include "fit/data/date_time.h"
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
  // Data already placed need no rate, so a bad QPTOT matters only while volumes are still missing.
  // Infinity is refused as well as zero, negatives and NaN.
  if (data.placed || (QPTOT > 0 && std::isfinite(QPTOT))) return;
  throw Error("measured data " + shown_name(data.name) + " " + column_text(data) +
              ": the times need the deck's production rate to give volumes, and its QPTOT is " +
              significant_text(QPTOT, 6));
}

void place_on_volumes(MeasuredData& data, double QPTOT) {
  // Volumes placed earlier, for instance from a rate log, are kept and not overwritten by t x
  // QPTOT.
  if (data.placed) return;
  check_production_rate(data, QPTOT);
  for (MeasuredPoint& p : data.points) p.volume = p.time * QPTOT;
  data.placed = true;
  data.placed_by = VolumeSource::kProductionRate;
}

void place_on_volumes(MeasuredData& data, const ProducedVolumes& produced) {
  if (data.axis == MeasuredAxis::kVolume) {
    data.notes.push_back(column_text(data) + " gives the volumes: " + produced.text +
                         " is not used");
    return;
  }
  // Unlike the QPTOT overload, this one does not look at the placed flag: a time axis is placed
  // anew on each call.
  for (MeasuredPoint& p : data.points) p.volume = produced.at(p.time);
  for (std::size_t i = 1; i < data.points.size(); ++i) {
    // Volumes must strictly increase. Two samples taken during one shut-in would both stand at,
    // say, 1000 bbl, and the later one is named in the error. The placed flag is set only after
    // this check passes.
    if (!(data.points[i].volume > data.points[i - 1].volume)) {
      throw Error("measured data " + shown_name(data.name) + " line " +
                  std::to_string(data.points[i].line) + ": by " + produced.text +
                  ", the well produced nothing between this sample and the one before (" +
                  double_text(data.points[i].volume) + " bbl at both): leave one out");
    }
  }
  data.placed = true;
  data.placed_by = produced.source;
  data.placed_text = produced.text;
}

std::optional<std::string> time_axis_warning(const MeasuredData& data, const DeckValues& deck) {
  // Only volumes computed from QPTOT can disagree with the shares in this way. FPROD of 0.6 and
  // 0.3 add up to 0.9, so the model produces 0.9 x QPTOT and the warning is given.
  if (data.axis == MeasuredAxis::kVolume || data.placed_by != VolumeSource::kProductionRate) {
    return std::nullopt;
  }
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
    return column_text(data) + ", the cumulative produced volume in " +
           (data.axis_unit == "bbl" ? std::string("bbl") : data.axis_unit + ", converted to bbl");
  }
  std::string text = column_text(data) + ", ";
  // Data with dates must have their production start set, as it is dereferenced here.
  text += data.date_times ? "dates and times, counted from the production start " +
                                date_time_text(*data.production_start)
                          : data.axis_unit + " since the production start";
  if (data.placed_by == VolumeSource::kProductionRate) {
    return text + ", at QPTOT = " + significant_text(QPTOT, 7) + " bbl/day";
  }
  return text + ", at the volumes of " + data.placed_text;
}

bool axis_worth_telling(const MeasuredData& data) {
  return data.axis != MeasuredAxis::kVolume || data.axis_unit != "bbl";
}

}  // namespace swctt
