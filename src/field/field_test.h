#pragma once

#include <memory>

#include "field/field_model.h"
#include "field/schedule.h"
#include "state/inputs.h"

namespace swctt {

/// What the field model needs beside a data set's values: the schedule, the
/// resolution, and whether the run stands for the cover tracer (its C then
/// read as the run's A, as the deck model's cover run gives it).
struct FieldTest {
  Schedule schedule;
  FieldSettings settings;  ///< a production step of 0: the data set's DT
  bool cover = false;
};

/// `deck` run by the field model through `schedule`.
DeckValues with_schedule(const DeckValues& deck, const Schedule& schedule);

/// The settings of a field run of `deck`: its test's, with the data set's
/// DT for a production step left at 0.
FieldSettings field_settings(const DeckValues& deck);

/// The dispersivity (ft) of layer `layer` (from 1) of the field test of `deck`.
double field_dispersivity(const DeckValues& deck, int layer);

/// `deck` with the dispersivity of layer `layer` (from 1; 0: every layer)
/// set to `value` ft in a copy of its field test. Throws swctt::Error when
/// `deck` has no field test.
void set_field_dispersivity(DeckValues& deck, int layer, double value);

/// The drift (ft/day) of the shut-in periods of the field test of `deck`:
/// the first's. Throws swctt::Error when `deck` has no field test or its
/// schedule no shut-in.
double field_drift(const DeckValues& deck);

/// `deck` with every shut-in period's drift set to `value` ft/day (their
/// directions kept) in a copy of its field test, which then runs around the
/// well. Throws as field_drift().
void set_field_drift(DeckValues& deck, double value);

}  // namespace swctt
