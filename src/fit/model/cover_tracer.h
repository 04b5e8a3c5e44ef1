#pragma once

#include <optional>

#include "fit/free_values/deck_values.h"
#include "fit/free_values/free_parameters.h"

namespace swctt {

class TracerModel;

/// How the model of the cover tracer is made: a tracer injected with A that
/// neither partitions nor reacts (an alcohol such as methanol), so that it
/// shows the flow alone.
struct CoverTracer {
  /// Its own slug time, days (--cover-slug); none: A's, TINJ.
  std::optional<double> slug;
};

/// The deck whose tracer A is the cover tracer: `deck` with PARTK = 0 and
/// every layer's RATEK = 0, and TINJ the cover's own slug time when it has
/// one; rates, layers, saturations and mixing lengths as they are. Its run
/// produces no B.
DeckValues cover_deck(const DeckValues& deck, const CoverTracer& cover);

/// The indices of the free values that the cover tracer's stage fits: the
/// flow's, which move the cover tracer's response (XLMIX, the flow
/// fractions, BG_C), and its level: SCALE_C, else DILUTION (the two would
/// move it alike). SOR moves it too, through the water it leaves the pore
/// space, but is the tracers' to tell.
std::vector<std::size_t> cover_stage_values(const ParameterSet& parameters);

/// Checks `--cover-slug DAYS` against the base deck: a slug time of more
/// than 0 and at most the injection time TFLOW. Throws swctt::Error (status
/// 2) naming the option.
void check_cover_slug(double days, const DeckValues& base);

/// The factor by which the measured peak of the cover tracer may differ from
/// the model's before the fit warns that it was injected at another
/// concentration.
inline constexpr double kCoverLevelFactor = 3;

/// A warning when the measured peak of the cover tracer differs from the
/// peak of `start`, its model at the start of the fit (at the deck's CINJ),
/// by more than kCoverLevelFactor either way, with the ratio: its injected
/// concentration was then likely another. None otherwise, without measured
/// values, or when SCALE_C is free (`parameters`), which takes the level.
std::optional<std::string> cover_level_warning(const MeasuredData& data, const TracerModel& start,
                                               const ParameterSet& parameters);

}  // namespace swctt
