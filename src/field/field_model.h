#pragma once

#include <optional>
#include <vector>

#include "field/schedule.h"
#include "field/transport.h"
#include "state/inputs.h"

namespace swctt {

/// How finely the field model resolves a test; none of it is physics.
struct FieldSettings {
  double production_step = 0;  ///< days: the length of a response step (the deck's DT)
  /// Cells of each layer's grid, from the well past the bank: the example
  /// deck's BETA lies within 6e-5 of the refined limit at 220 (-5.8e-5
  /// against 1600 cells; 180 cells err by 1.1e-4).
  int cells = 220;
  /// The water's largest Courant number |Q| dt / dv of a transport step
  /// (Lax-Wendroff is exact at 1, so the larger the better below it).
  double courant = 1.0;
  /// How far the grid reaches past the farthest the injected water does, in
  /// standard deviations of the bank's dispersive spread there (nothing worth
  /// counting leaves it at 6).
  double spreads = 6;
  /// With a drift: sectors around the well, and the parts each cell is cut
  /// into (per side) when the drift moves it. A drifted bank without
  /// dispersion comes back within 0.4 % (L1) of its exact geometry at 300
  /// cells x 24 sectors; at 220 x 36 the drifted example test takes about
  /// 4 x the radial model's time for the same test without drift.
  int sectors = 36;
  int subdivision = 4;
  /// With a drift, one sector stands for all while no drift has acted yet
  /// (they are then equal); off, every sector is run from the start.
  bool share_identical_sectors = true;
  /// With a drift, one sector of the sectors' mean levels stands for all
  /// after the last drift: nothing couples them then and the well draws
  /// their mean (the scheme's limiter alone is not linear; the results
  /// differ by its error). Off, every sector is run to the end.
  bool merge_sectors_after_drift = true;
  /// The cover tracer C alone, no ester injected (a run read for its C).
  bool cover_tracer_only = false;
};

/// The amounts of a layer when a period ends (concentration x ft3): what
/// went in and out since the test began, and what the layer holds.
struct FieldBalance {
  double injected_A = 0, injected_C = 0;
  double produced_A = 0, produced_B = 0, produced_C = 0;
  double outer_A = 0, outer_B = 0, outer_C = 0;  ///< left through the grid's outer face
  double in_place_A = 0, in_place_B = 0, in_place_C = 0;
};

/// The water produced from a layer at one moment of a production period.
struct WellSample {
  std::size_t period = 0;  ///< the schedule's period
  double TIME = 0;         ///< days since the production start
  double A = 0, B = 0, C = 0;
};

/// One layer through the schedule.
struct FieldLayerResult {
  LayerInputs inputs;
  double dispersivity = 0;  ///< ft
  double BETA = 0;          ///< PARTK SOR / (1 - SOR)
  VolumeGrid grid;
  std::vector<FieldBalance> balances;  ///< after each period
  std::vector<double> CAQ, CBQ, CCQ;   ///< produced per response step, concentration x ft3
  std::vector<double> QSTEP;           ///< bbl per response step
  std::vector<WellSample> well;        ///< the produced water, transport step by step
};

/// One step of the well's response, the layers summed.
struct FieldStep {
  int step = 0;                      ///< from 1
  double TIME = 0;                   ///< days since the production start, at the step's end
  double QSTEP = 0, QCUM = 0;        ///< bbl
  double CAQ = 0, CBQ = 0, CCQ = 0;  ///< concentration x ft3
  std::optional<double> CAAVE, CBAVE, CCAVE;  ///< none when the step produced no water
};

/// A producing period on the clock of the production start, days.
struct ProducingWindow {
  std::size_t period = 0;
  double start = 0, end = 0;
};

/// The field model's run of one data set.
struct FieldResult {
  DataSetInputs inputs;
  double cover_concentration = 0;
  /// Around the well (a drift named): each layer's grid in `sectors`, the
  /// drift moving parts of 1 / subdivision^2 of a cell; 0 along one radius.
  int sectors = 0, subdivision = 0;
  std::vector<FieldLayerResult> layers;
  std::vector<FieldStep> response;
  std::vector<ProducingWindow> producing;
  // Moments over the response steps, before the tail.
  double SUMA = 0, SUMQA = 0, SUMB = 0, SUMQB = 0;
  std::optional<double> calculated_beta;
  // With the exponential tail; none when neither tracer was continued.
  std::optional<double> continued_beta, QBARA, QBARB;
};

/// The start (days since the production start) and length of each response
/// step: each producing period is cut into steps of about `step` days
/// (at least one), so that its steps fit it exactly.
struct ResponseStepTime {
  std::size_t period = 0;
  double start = 0, length = 0;
};
std::vector<ResponseStepTime> response_step_times(const Schedule& schedule, double step);

/// Runs one layer of `deck` (index from 0) through the schedule.
FieldLayerResult run_field_layer(const DeckValues& deck, std::size_t layer,
                                 const Schedule& schedule, const FieldSettings& settings);

/// Runs every layer of the data set `deck` through the schedule and sums
/// the well's response; throws swctt::Error for a test the model cannot
/// run (no water injected into a layer, a production step of 0 days).
FieldResult run_field_model(const DeckValues& deck, const Schedule& schedule,
                            const FieldSettings& settings);

/// How far the drift carries the bank of layer `index` (from 0) of `deck`:
/// the water's net drift over the test (ft, the periods' drifts x their
/// days added as vectors) against the radius the injected water reaches
/// (ft, from the well's centre).
struct DriftReach {
  double carried = 0, radius = 0;
};
DriftReach drift_reach(const DeckValues& deck, std::size_t index, const Schedule& schedule);

/// A drift that carries the bank farther than this share of its radius
/// makes the interpretation lean on the model's form of the drift.
inline constexpr double kWarnedDriftReach = 1.0 / 3;

/// The shares of what was injected into a layer that left its grid by the
/// end of a test (through its outer face or carried off it by the drift) and
/// are lost to the response: the cover tracer's, and the ester's with the
/// alcohol formed from it.
struct LostShares {
  double C = 0, A_and_B = 0;
};
LostShares lost_shares(const FieldBalance& b);

/// A share of a tracer lost beyond the grid worth a note.
inline constexpr double kNotedLostShare = 0.01;

/// The produced water's concentrations of A, B and C at `TIME` days since
/// the production start, the layers mixed by their production; none outside
/// the producing periods.
struct WellConcentrations {
  double A = 0, B = 0, C = 0;
};
std::optional<WellConcentrations> well_concentrations(const FieldResult& result, double TIME);

}  // namespace swctt
