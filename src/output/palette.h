#pragma once

namespace swctt::palette {

// The colours of every chart the program draws, each for one role, so that
// a tracer or a fit looks the same in every file.

inline constexpr const char* kTracerA = "#1f5fb4";      ///< A's curve; a design within the limits
inline constexpr const char* kTracerB = "#d6402b";      ///< B's curve
inline constexpr const char* kTracerMarkA = "#0b3a75";  ///< A's step means and planned samples
inline constexpr const char* kTracerMarkB = "#8f1d0e";  ///< B's
/// The tracers on the one panel of a fit, where each has its own colour.
inline constexpr const char* kPanelA = "#1f77b4";
inline constexpr const char* kPanelB = "#d62728";
inline constexpr const char* kPanelC = "#2ca02c";
inline constexpr const char* kMeasured = "#222222";   ///< measured values
inline constexpr const char* kFitted = "#d62728";     ///< the fit, the posterior, the best design
inline constexpr const char* kReference = "#7f7f7f";  ///< the fit's start, the linearised interval
inline constexpr const char* kEnsemble = "#1f77b4";   ///< the Monte Carlo draws
inline constexpr const char* kProfile = "#2ca02c";    ///< the profile; a design's relation
inline constexpr const char* kThreshold = "#ff7f0e";  ///< the profile's threshold
inline constexpr const char* kBeyond = "#9a9a9a";     ///< a design beyond the limits
inline constexpr const char* kNoValue = "#d9d9d9";    ///< a heat map's cell without a value
inline constexpr const char* kGrid = "#e4e4e4";       ///< grid lines
inline constexpr const char* kInk = "#000000";        ///< marks drawn in black

}  // namespace swctt::palette
