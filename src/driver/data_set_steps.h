#pragma once

#include "driver/layer_run.h"
#include "report/report.h"
#include "state/inputs.h"
#include "state/observer.h"
#include "state/run_state.h"

namespace swctt {

/// The steps of a data set on the run state of the thread that writes the
/// report, in deck order; its layers are simulated elsewhere (run_layer).

/// Data-set start: clears the step tables and NMAX, takes the data set's
/// values, writes R1.
void begin_data_set(RunState& s, const DataSetInputs& inputs, Report& report,
                    RunObserver& observer);

/// True when the data set's production needs more steps than the step tables
/// hold (the quotient TPROD / DT unrounded: 1000 passes, 1000.4 does not).
/// Throws a data-set failure for a DT of 0.
bool storage_refused(const RunState& s);

/// Storage refused: R30; the data set ends without results.
void refuse_data_set(RunState& s, Report& report, RunObserver& observer);

/// Takes a simulated layer into the data set: its records into the report,
/// then its failure, if any, is rethrown; otherwise its produced amounts go
/// into the step tables and the layer accumulation runs.
void add_layer(RunState& s, const LayerInputs& inputs, LayerRun& run, Report& report,
               RunObserver& observer);

/// After the last layer: the cumulative results and the tail continuation.
void end_data_set(RunState& s, Report& report, RunObserver& observer);

}  // namespace swctt
