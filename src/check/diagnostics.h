#pragma once

#include <optional>
#include <vector>

#include "check/diagnostic.h"
#include "results/run_results.h"
#include "state/run_state.h"

namespace swctt {

/// The concentration below which a new level is set to 0, as a share of
/// CINJ, above which CINJ counts as small against the floors.
inline constexpr double kFloorShareLimit = 1.0e-5;
/// The share of `cinj` that the concentration floor (EPS, 1.0E-7) is.
inline double floor_share(double cinj) { return static_cast<double>(kEps) / cinj; }

/// Whether CINJ is small against the scheme's fixed floors: not above 0,
/// or the floor more than kFloorShareLimit of it, so that the results
/// depend on the unit the concentrations are given in. The check warns of
/// it, and a fit (of a CINJ above 0) says its results depend on the unit.
inline bool small_against_floor(double cinj) {
  return !(cinj > 0) || !(floor_share(cinj) <= kFloorShareLimit);
}

/// A duration within this many steps of the steps the model runs for it is
/// whole (beyond the rounding of single precision).
inline constexpr double kWholeStepTolerance = 0.01;
/// The bias of the SOR that a short soak may bring before it is warned of.
inline constexpr double kSorBiasLimit = 0.01;
/// The share of a tracer's first moment that the tail may supply.
inline constexpr double kTailShareLimit = 0.05;
/// The front cell beyond which the model's edge is near.
inline constexpr std::int32_t kFrontCellLimit = 200;
/// The share of the material balance that production may leave behind.
inline constexpr double kStrandedShareLimit = 1.0e-4;

/// Every warning and note that holds for a data set that the run finished
/// or whose response it summed, in a fixed order (data-set findings first,
/// then layer by layer); none for a data set that a failure cut short
/// earlier. The reaction-rate note is not among them: see reaction_note.
std::vector<Diagnostic> diagnose(const DataSetResult& d);

/// The warnings alone.
std::vector<Diagnostic> warnings(const DataSetResult& d);

/// The codes of the warnings of where the scheme met its limits (negative
/// weights, the model's edge, tracer left behind), each once: what differs
/// from one level of the convergence study to the next.
std::vector<std::string> scheme_warning_codes(const DataSetResult& d);

/// What RATEK means, for the first layer of the data set with a positive
/// RATEK: it acts on the ester in the water, so the total ester decays at
/// RATEK / (1 + BETA). Said once per check.
std::optional<Diagnostic> reaction_note(const DataSetResult& d);

}  // namespace swctt
