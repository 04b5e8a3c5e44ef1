#include "results/run_results.h"

#include "state/precision.h"

namespace swctt {

std::optional<double> implied_sor(float beta, float partk) {
  const double sum = static_cast<double>(partk) + static_cast<double>(beta);
  if (sum == 0) return std::nullopt;
  return static_cast<double>(beta) / sum;
}

std::optional<float> mean_concentration(float amount, float volume) {
  if (volume == 0) return std::nullopt;
  // The same chain as the cumulative results: one rounding at the end.
  return to_real(wide(amount) / wide(volume) / wide(kFt3PerBblAverages));
}

void ResultsCollector::on_data_set_start(const RunState& s) {
  DataSetResult& d = data_sets_.emplace_back();
  d.number = s.data_set_number;
  d.inputs = DataSetInputs{s.RW,    s.QITOT, s.QPTOT, s.DT,    s.TINJ,   s.TFLOW,
                           s.TSOAK, s.TPROD, s.PARTK, s.CINJ, s.NPRINT, s.MORE};
}

void ResultsCollector::on_layer_start(const RunState& s) {
  LayerResult& layer = current().layers.emplace_back();
  layer.inputs =
      LayerInputs{s.LAYER, s.H, s.POR, s.XLMIX, s.SOR, s.RATEK, s.FFLOW, s.FPROD, s.LAST};
  layer.VCELL = s.VCELL;
  layer.QINJ = s.QINJ;
  layer.QPROD = s.QPROD;
  layer.FLUX = s.FLUX;
  layer.DTAU = s.DTAU;
  layer.BETA = s.BETA;
  layer.ALPHA = s.ALPHA;
  layer.RINV = s.RINV;
}

void ResultsCollector::on_injection_end(const RunState& s) { current_layer().front_cell = s.NFRONT; }

void ResultsCollector::on_production_step(const RunState& s) {
  if (!keep_steps_) return;
  current_layer().steps.push_back(ProductionStep{s.NLAST, s.TIME, s.BBLS, s.MBTOT, s.CA2Q, s.CB2Q});
}

void ResultsCollector::on_production_end(const RunState&, ProductionEnd end) {
  current_layer().end = end;
}

void ResultsCollector::on_cumulative_end(const RunState& s) {
  DataSetResult& d = current();
  d.response.clear();
  for (std::int32_t k = 1; keep_steps_ && k <= s.NMAX; ++k) {
    ResponseStep step;
    step.step = k;
    step.QCUM = s.QCUM[k];
    step.QSTEP = s.QSTEP[k];
    step.CAQ = s.CAQ[k];
    step.CBQ = s.CBQ[k];
    step.CAAVE = mean_concentration(s.CAQ[k], s.QSTEP[k]);
    step.CBAVE = mean_concentration(s.CBQ[k], s.QSTEP[k]);
    d.response.push_back(step);
  }
  d.SUMA = s.SUMA;
  d.SUMQA = s.SUMQA;
  d.SUMB = s.SUMB;
  d.SUMQB = s.SUMQB;
  d.calculated_beta = s.BETA;
}

void ResultsCollector::on_data_set_end(const RunState& s, bool continued) {
  DataSetResult& d = current();
  d.complete = true;
  if (continued) {
    d.continued_beta = s.BETA;
    d.QBARA = s.QBARA;
    d.QBARB = s.QBARB;
  }
}

void ResultsCollector::on_data_set_refused(const RunState&) { current().refused = true; }

}  // namespace swctt
