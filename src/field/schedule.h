#pragma once

#include <optional>
#include <string>
#include <vector>

#include "state/inputs.h"

namespace swctt {

/// What a schedule leaves of the deck, for the outputs of a field run.
inline constexpr const char* kUnusedDeckValues =
    "the deck's QITOT, QPTOT, TINJ, TFLOW, TSOAK and TPROD are not used";

/// The note of a command run by the field model through the schedule named
/// `name`: "field model: the schedule 'NAME' gives the test's periods, rates
/// and tracers; " and kUnusedDeckValues.
std::string schedule_note(const std::string& name);

/// Where an entry stands in the schedule file, for messages (from 1).
struct SchedulePlace {
  int line = 0, column = 0;
};

/// One period of the test: the well's total rate held for `days`.
struct SchedulePeriod {
  double days = 0;
  double rate = 0;         ///< bbl/day: positive injects, negative produces, 0 shut in
  bool carries_A = false;  ///< injected water carries the ester at CINJ
  bool carries_C = false;  ///< injected water carries the cover tracer
  SchedulePlace place;
  /// ft/day: the reservoir water's own interstitial velocity in the period
  /// (its bank moves drift x time), toward drift_direction degrees.
  double drift = 0;
  double drift_direction = 0;
};

/// The test as it was run, beside the deck: the periods in order, the cover
/// tracer's injected concentration and the rock's dispersivity.
struct Schedule {
  std::string name;  ///< the file's name in messages
  /// ft: empty, XLMIX / 2 of each layer; one value for every layer; else one per layer.
  std::vector<double> dispersivity;
  SchedulePlace dispersivity_place;
  std::optional<double> cover_concentration;  ///< none: CINJ
  std::vector<SchedulePeriod> periods;

  /// Index of the first producing period; periods.size() when none produces.
  std::size_t production_start() const;

  /// True when a period names a drift (even of 0): the layers are then
  /// modelled around the well, not along one radius.
  bool has_drift = false;
};

/// Reads the YAML text `text` of the schedule named `name`. Throws
/// swctt::Error "schedule '<name>' line L column C: <what>" for every entry
/// it cannot take (unknown keys, missing or non-numeric values, a negative
/// length, tracers on a period that does not inject, no producing period).
Schedule parse_schedule(const std::string& text, const std::string& name);

/// Reads the schedule file `path`; a file that cannot be read throws
/// "schedule '<path>' cannot be opened: <reason>".
Schedule read_schedule_file(const std::string& path);

/// The same test with no drift in any period: the field model along one radius.
Schedule without_drift(const Schedule& schedule);

/// The deck's own test as a schedule: the slug (A and C) at QITOT for TINJ,
/// chase water to TFLOW, the soak TSOAK and production at QPTOT for TPROD;
/// the dispersivity XLMIX / 2 of each layer and C at CINJ. Periods of no
/// length are left out.
Schedule deck_schedule(const DataSetInputs& d, const std::string& name);

/// The dispersivity of layer `index` (from 0) of `layer_count`, ft, given
/// the layer's XLMIX. Throws when the schedule lists per-layer values and
/// their number is not `layer_count`.
double layer_dispersivity(const Schedule& schedule, std::size_t index, std::size_t layer_count,
                          double XLMIX);

}  // namespace swctt
