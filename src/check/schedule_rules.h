#pragma once

// The findings of a data set's test as its schedule runs it: the deck's
// checks that still have an object once the schedule gives the rates and
// times, on the schedule's values and the field model's run.

#include <vector>

#include "check/diagnostic.h"
#include "field/field_model.h"
#include "field/schedule.h"

namespace swctt {

/// A slug whose share of the injected water is under the bank's dispersive
/// spread (in the same shares) comes back smeared: its peak under 38 % of
/// its concentration.
inline constexpr double kSlugSpreadShare = 1;
/// A dispersivity above this share of the bank's radius leaves the bank
/// spread over most of the injected water (sqrt(16/3 x 0.1) = 73 %).
inline constexpr double kDispersivityRadiusShare = 0.1;
/// Less of the ester than this share left when production begins leaves A's
/// response small against its noise and background.
inline constexpr double kLeastEsterLeft = 0.1;

/// A production that brings back less than this share of a tracer is warned of:
/// the continued BETA then rests on a long extrapolated tail.
inline constexpr double kFieldRecoveryWarned = 0.9;

/// The shares of the injected ester (as A or B) and of the cover tracer that
/// a field run's production brings back (0 for a tracer not injected).
struct Recovered {
  double ester = 0, C = 0;
  bool ester_injected = false, C_injected = false;
};
Recovered recovered(const FieldResult& run);

/// The spread of a bank pushed out and pulled back in radial flow, in shares
/// of the injected water, at its return: sqrt((16/3) alpha / R) (the width
/// of the push-pull curve at U = 1).
double returned_spread(double dispersivity, double radius);

/// Every finding that holds for data set `data_set` (from 1) of values
/// `deck` run through `schedule` by the field model into `run`, data-set
/// findings first, then layer by layer: no-beta, short-production,
/// cover-tracer, drift-reach; per layer short-soak, long-soak, thin-slug,
/// dispersive-bank, lost-tracer.
std::vector<Diagnostic> schedule_findings(int data_set, const DeckValues& deck,
                                          const Schedule& schedule, const FieldResult& run);

/// A finding of the deck that the scheduled test leaves without object.
struct UnappliedFinding {
  const char* code;
  const char* why;
};

/// The deck's findings that do not apply to a test as its schedule runs it.
const std::vector<UnappliedFinding>& findings_not_applied();

}  // namespace swctt
