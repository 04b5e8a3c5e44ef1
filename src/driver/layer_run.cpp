#include "driver/layer_run.h"

#include <memory>

#include "cells/injection.h"
#include "cells/production.h"
#include "cells/soak.h"
#include "driver/layer_start.h"
#include "report/report.h"
#include "report/report_output.h"
#include "state/run_state.h"

namespace swctt {

namespace {

void write_echo(const RunState& s, Report& report) {
  report.write(Record::kLayerBanner, {s.LAYER, s.FFLOW, s.FPROD});
  report.write(Record::kLayerScales, {s.DTAU, s.BETA, s.ALPHA});
  report.write(Record::kLayerGeometry, {s.H, s.POR, s.RINV});
  report.write(Record::kFlowRatesHeading, {});
  report.write(Record::kFlowRates, {s.QINJ, s.QPROD});
  report.write(Record::kMixingLength, {s.XLMIX});
}

// Keeps the recorded steps of a layer as production reports them, and the
// layer's facts.
class StepRecorder final : public LayerObserver {
 public:
  StepRecorder(const StopSignal* stop, LayerResult& result, bool keep)
      : LayerObserver(stop), result_(result), keep_(keep), facts_(result.facts) {}

  void after_injection(const RunState& s) { facts_.after_injection(s); }

  void on_production_start(const RunState& s) override { facts_.at_production_start(s); }

  void on_production_step(const RunState& s) override {
    if (keep_)
      result_.steps.push_back(ProductionStep{s.NLAST, s.TIME, s.BBLS, s.MBTOT, s.CA2Q, s.CB2Q});
    facts_.at_production_step(s);
  }

 private:
  LayerResult& result_;
  bool keep_;
  LayerFactsRecorder facts_;
};

// The derived values of the layer start, as results show them.
void keep_derived(const RunState& s, LayerResult& r) {
  r.VCELL = s.VCELL;
  r.QINJ = s.QINJ;
  r.QPROD = s.QPROD;
  r.FLUX = s.FLUX;
  r.DTAU = s.DTAU;
  r.BETA = s.BETA;
  r.ALPHA = s.ALPHA;
  r.RINV = s.RINV;
}

}  // namespace

LayerRun run_layer(const LayerTask& task) {
  LayerRun run;
  run.result.inputs = task.layer;
  // A run state of the layer's own, zero as at program start: a layer reads
  // nothing that an earlier layer left, and in it the step tables hold this
  // layer's amounts alone.
  auto state = std::make_unique<RunState>();
  RunState& s = *state;
  set_data_set_inputs(s, task.data_set);
  set_layer_inputs(s, task.layer);
  s.data_set_number = task.data_set_number;

  StringReportOutput text;
  Report report(text);
  StepRecorder recorder(task.stop, run.result, task.keep_steps);
  try {
    start_layer(s);
    write_echo(s, report);
    keep_derived(s, run.result);
    run_injection(s, report, recorder);
    run.result.front_cell = s.NFRONT;
    recorder.after_injection(s);
    run_soak(s, report, recorder);
    run.result.end = run_production(s, report, recorder);
  } catch (...) {
    run.failure = std::current_exception();
  }
  run.report = text.text();
  if (run.failure) return run;
  run.NPROD = s.NPROD;
  run.DVOL = s.DVOL;
  if (s.NLAST > 0) {
    run.NLAST = s.NLAST;
    run.CAQ.assign(s.CAQ.begin() + 1, s.CAQ.begin() + 1 + s.NLAST);
    run.CBQ.assign(s.CBQ.begin() + 1, s.CBQ.begin() + 1 + s.NLAST);
  }
  return run;
}

}  // namespace swctt
