#pragma once

#include <string>
#include <vector>

#include "design/sampling.h"
#include "state/inputs.h"

namespace swctt {

/// A value of a test's design that `--vary` may change: one of the plan's
/// durations or rates, or its sampling; with a schedule, a period's length
/// (DAYSn) or rate (RATEn) in place of the deck's durations and rates, and
/// the shut-in's drift (DRIFT): not the planner's to choose, but the
/// reservoir's, over which a design must hold.
enum class PlanValue {
  kTINJ,
  kTFLOW,
  kTSOAK,
  kTPROD,
  kQITOT,
  kQPTOT,
  kSamples,
  kSampleEvery,
  kPeriodDays,
  kPeriodRate,
  kDrift,
};

/// One candidate test: the first data set's values and the sampling.
struct Design {
  DeckValues deck;
  Sampling sampling;
};

/// The name of a plan value as --vary takes it: "TSOAK", "SAMPLES",
/// "SAMPLE_EVERY"; "DAYS" and "RATE" for a period's (numbered in an axis).
const char* plan_value_name(PlanValue value);

/// Whether `value` is a schedule period's.
bool is_period_value(PlanValue value);

/// Its unit for people to read ("days", "bbl/day", "bbl"; empty for a count).
const char* plan_value_unit(PlanValue value);

/// The value of `value` in `design`; for the sampling, the count or the
/// stretch it does not use is NaN, and NaN for a period's value (its axis
/// names the period).
double plan_value(PlanValue value, const Design& design);

/// Writes `value` into `design` (a deck value rounded to a real; a sample
/// count or stretch switches the sampling to that kind). Not for a
/// period's value (set_axis_value).
void set_plan_value(PlanValue which, double value, Design& design);

/// One varied value and its grid.
struct DesignAxis {
  PlanValue value = PlanValue::kTSOAK;
  std::size_t period = 0;      ///< DAYSn, RATEn: n, the schedule's period counted from 1
  std::vector<double> values;  ///< LO, LO + STEP, ... up to HI (deck values rounded to reals)
};

/// The axis's name as --vary takes it: "TSOAK", "DAYS3".
std::string axis_name(const DesignAxis& axis);

/// Writes `value` of `axis` into `design`: as set_plan_value, or into a copy
/// of the design's schedule (its period `axis.period`).
void set_axis_value(const DesignAxis& axis, double value, Design& design);

/// Reads `--vary NAME=LO:HI:STEP`. Throws swctt::Error (status 2) for a
/// name that is not a plan value, a malformed text, STEP <= 0, HI < LO, an
/// end outside the value's physical range (a period's days must be
/// positive), or a sample count that is not a whole number of at least 1.
DesignAxis parse_vary(const std::string& text);

/// Checks that the axes fit the plan: with a schedule, no deck duration or
/// rate (the schedule's periods stand for them) and periods the schedule
/// has, whose rates keep their sign (an injection's stays positive, a
/// production's negative, and a shut-in's rate is not varied), and a drift
/// only of a schedule with a shut-in; without one, no period value and no
/// drift. Throws swctt::Error (status 2).
void check_axes_fit_plan(const Design& plan, const std::vector<DesignAxis>& axes);

/// The most designs a grid may hold.
inline constexpr std::size_t kMostDesigns = 10000;

/// Checks the axes of a grid: at most two, not the same value twice, not
/// SAMPLES with SAMPLE_EVERY, and at most kMostDesigns points together.
/// Throws swctt::Error (status 2).
void check_axes(const std::vector<DesignAxis>& axes);

/// The number of designs of the grid over `axes` (1 without axes).
std::size_t grid_size(const std::vector<DesignAxis>& axes);

/// The values of design `index` of the grid, one per axis: the first axis
/// varies slowest.
std::vector<double> grid_values(const std::vector<DesignAxis>& axes, std::size_t index);

}  // namespace swctt
