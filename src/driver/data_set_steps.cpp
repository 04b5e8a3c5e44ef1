#include "driver/data_set_steps.h"

#include <exception>

#include "analysis/accumulation.h"
#include "analysis/cumulative.h"
#include "analysis/tail.h"
#include "state/failure.h"
#include "state/precision.h"

namespace swctt {

void begin_data_set(RunState& s, const DataSetInputs& inputs, Report& report,
                    RunObserver& observer) {
  for (int j = 1; j <= kSteps; ++j) {
    s.QSTEP[j] = 0;
    s.CAQ[j] = 0;
    s.CBQ[j] = 0;
  }
  s.NMAX = 0;
  ++s.data_set_number;
  set_data_set_inputs(s, inputs);
  report.write(Record::kDataSetTimes, {s.TINJ, s.TFLOW, s.TSOAK, s.TPROD});
  observer.on_data_set_start(s);
}

bool storage_refused(const RunState& s) {
  if (s.DT == 0) throw data_set_failure(s, "the time step DT is 0");
  const Wide q = wide(s.TPROD) / wide(s.DT);
  return q > static_cast<Wide>(kSteps);
}

void refuse_data_set(RunState& s, Report& report, RunObserver& observer) {
  report.write(Record::kStorageRefused, {});
  observer.on_data_set_refused(s);
}

void add_layer(RunState& s, const LayerInputs& inputs, LayerRun& run, Report& report,
               RunObserver& observer) {
  set_layer_inputs(s, inputs);
  if (!run.report.empty()) report.output().append(run.report);
  if (run.failure) std::rethrow_exception(run.failure);
  // The layers' amounts are summed in deck order, step by step.
  for (std::size_t k = 0; k < run.CAQ.size(); ++k) {
    const std::size_t N = k + 1;
    s.CAQ[N] = to_real(wide(s.CAQ[N]) + wide(run.CAQ[k]));
    s.CBQ[N] = to_real(wide(s.CBQ[N]) + wide(run.CBQ[k]));
  }
  // A layer that recorded no step leaves NLAST as an earlier layer left it.
  if (run.NLAST) s.NLAST = *run.NLAST;
  s.NPROD = run.NPROD;
  s.DVOL = run.DVOL;
  accumulate_layer(s);
  observer.on_layer_end(s, run.result);
}

void end_data_set(RunState& s, Report& report, RunObserver& observer) {
  sum_response(s, report);
  observer.on_response_summed(s);
  calculate_beta(s, report);
  observer.on_cumulative_end(s);
  const bool continued = continue_tail(s, report);
  observer.on_data_set_end(s, continued);
  // The report of the data set is complete, NaN and all; its results are not.
  if (const std::optional<std::string> cause = non_finite_beta(s)) {
    throw data_set_failure(s, *cause);
  }
}

}  // namespace swctt
