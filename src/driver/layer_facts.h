#pragma once

#include <array>
#include <cstdint>

#include "state/run_state.h"

namespace swctt {

/// The five weight tables of the cell update.
enum class WeightTable : std::uint8_t { kPA, kQA, kRB, kSB, kTB };

/// The table's name as the run state spells it: "PA" .. "TB".
const char* table_name(WeightTable table);

/// One weight table among the cells that sweeps update (2..250; cell 1's
/// weights are never used).
struct WeightFacts {
  float least = 0;                      ///< its smallest weight
  std::int32_t least_cell = 0;          ///< the cell that holds it
  std::int32_t negative_cells = 0;      ///< cells with a negative weight
  std::int32_t last_negative_cell = 0;  ///< the outermost of them; 0 when none
};

/// What one build of the weight tables holds: its time scale and each
/// table's least weight.
struct TableFacts {
  float DTAU = 0, TWOB = 0, ALPHA = 0;  ///< the scaled values the tables were built from
  float RI2 = 0;                        ///< RI(2), the largest radius factor of a swept cell
  std::array<WeightFacts, 5> tables;    ///< indexed by WeightTable
};

/// Figures of a layer's run that the report does not show: where the scheme
/// met its limits. Gathered as the phases go, whatever the run is for.
struct LayerFacts {
  TableFacts injection;             ///< the table build, for the injection rate
  TableFacts production;            ///< the table rebuild, for the production rate
  std::int32_t NINJ = 0;            ///< injection steps
  std::int32_t slug_steps = 0;      ///< injection steps whose inlet holds CINJ
  std::int32_t NSOAK = 0;           ///< soak steps
  std::int32_t NPROD = 0;           ///< production steps
  float DECAY = 0;                  ///< soak factor of A per step
  std::int32_t recorded_steps = 0;  ///< production steps recorded
  float first_MBTOT = 0;            ///< material balance of the first recorded step
  float largest_MBTOT = 0;          ///< the largest material balance of a recorded step
  float last_MBIN = 0;              ///< the tracer in place after the last recorded step
  /// The innermost cell inside the tracer band that is clean at the start of
  /// production while a cell outside it holds tracer; 0 when none.
  std::int32_t clean_cell_at_start = 0;
  /// The first recorded step after which a cell holding tracer lay outside
  /// the cells that the sweeps update (the boundary moved in past it); 0
  /// when none.
  std::int32_t stranded_step = 0;
  /// The cells first left behind so: from the new boundary to the outermost
  /// cell that held tracer.
  std::int32_t stranded_first_cell = 0, stranded_last_cell = 0;
  /// The tracer in the cells so left behind, summed over the steps, at the
  /// levels the step left them (concentration x ft3).
  double stranded = 0;
};

/// Reads the facts off a layer's run state at the points of its run that
/// show them, for one layer.
class LayerFactsRecorder {
 public:
  explicit LayerFactsRecorder(LayerFacts& facts) : facts_(facts) {}

  /// The injection is done: its tables, NINJ and the slug's steps.
  void after_injection(const RunState& s);
  /// The production set-up is done: the soak's DECAY and NSOAK, the rebuilt
  /// tables, and the levels and window that production starts from.
  void at_production_start(const RunState& s);
  /// A production step was recorded: its balance, and what the boundary
  /// left outside it.
  void at_production_step(const RunState& s);

 private:
  LayerFacts& facts_;
  std::int32_t boundary_ = 0;  ///< the outer boundary at the start of the next step
};

}  // namespace swctt
