#pragma once

#include <functional>
#include <optional>
#include <string>

#include "fit/free_values/deck_values.h"

#include "fit/data/measured_data.h"

namespace swctt {

/// The field's own record of what the well produced: the volume produced by
/// each time since the production start. A rate log gives one (rate_log.h);
/// so may a schedule's production periods.
struct ProducedVolumes {
  VolumeSource source = VolumeSource::kRateLog;
  std::string text;  ///< for the fit's first lines: "the rate log 'r.csv' (5 rates)"
  std::function<double(double days)> at;  ///< bbl produced by `days`
};

/// Gives data on a time axis their volumes: a time since the production
/// start of t days stands at t x QPTOT bbl, the deck's production rate (the
/// volume the well has produced then). Data on a volume axis are left as
/// they are. Throws swctt::Error naming the file and the time's column when
/// QPTOT is not a positive production rate.
void place_on_volumes(MeasuredData& data, double QPTOT);

/// Gives data on a time axis the volumes `produced` records, in place of
/// t x QPTOT; data on a measured volume are left as they are, with a note
/// that `produced` is not used.
void place_on_volumes(MeasuredData& data, const ProducedVolumes& produced);

/// The check of place_on_volumes alone, for before the deck is run (a deck
/// without a production rate does not run).
void check_production_rate(const MeasuredData& data, double QPTOT);

/// A warning for data placed at t x QPTOT when the layers' production shares
/// FPROD do not add up to 1: the model's volumes are then not QPTOT x t, the
/// volume the times are placed at.
std::optional<std::string> time_axis_warning(const MeasuredData& data, const DeckValues& deck);

/// What places the rows, for the fit's first lines: "column 1 (QCUM), the
/// cumulative produced volume in bbl", or "column 2 (Time (h)), hours since
/// the production start, at QPTOT = 500 bbl/day".
std::string axis_text(const MeasuredData& data, double QPTOT);

/// Whether the fit's first lines say what placed the rows: on a time axis,
/// or on a volume the file gives in another unit than bbl.
bool axis_worth_telling(const MeasuredData& data);

}  // namespace swctt
