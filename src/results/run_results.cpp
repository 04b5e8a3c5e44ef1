/*
 * Builds one DataSetResult per data set from the run's hooks. The start hook opens it at the back
 * of data_sets_ and the later hooks fill that last entry, so each of them needs a started data
 * set. With a sink set, a finished entry leaves the list through hand_over(); without one, the
 * results stay until clear().
 */
#include "results/run_results.h"

#include "analysis/cumulative.h"

#include "state/precision.h"

namespace swctt {

std::optional<double> implied_sor(float beta, float partk) {
  // Also 0 when BETA is -PARTK, not only when both are 0. PARTK 6 and BETA 2 give 2 / 8 = 0.25.
  const double sum = static_cast<double>(partk) + static_cast<double>(beta);
  if (sum == 0) return std::nullopt;
  return static_cast<double>(beta) / sum;
}

std::optional<float> mean_concentration(float amount, float volume) {
  if (volume == 0) return std::nullopt;
  return step_mean_concentration(amount, volume);
}

DeckValues deck_values_of(const DataSetResult& result) {
  DeckValues deck;
  deck.data_set = result.inputs;
  for (const LayerResult& layer : result.layers) deck.layers.push_back(layer.inputs);
  return deck;
}

void ResultsCollector::on_data_set_start(const RunState& s) {
  DataSetResult& d = data_sets_.emplace_back();
  d.number = s.data_set_number;
  d.inputs = data_set_inputs(s);
}

void ResultsCollector::on_layer_end(const RunState&, const LayerResult& layer) {
  current().layers.push_back(layer);
}

void ResultsCollector::on_response_summed(const RunState& s) {
  DataSetResult& d = current();
  d.response.clear();
  // Steps count from 1, as index 0 of the tables is a spare. Without keep_steps_ the loop never
  // runs and only the moments below are kept.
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
  d.summed = true;
  // response_without_b() reads this with SUMA and SUMB, so all three must be set before the test
  // below.
  d.beta_cause = undefined_beta(s);
  // A response without B is as far as the data set goes (the report stops
  // after it), and it is finished.
  if (response_without_b(d)) hand_over();
}

void ResultsCollector::on_cumulative_end(const RunState& s) {
  DataSetResult& d = current();
  d.calculated_beta = s.BETA;
  // A cause found at the response stays; BETA is checked only when there was none.
  if (!d.beta_cause) d.beta_cause = non_finite_beta(s);
}

void ResultsCollector::on_data_set_end(const RunState& s, bool continued) {
  DataSetResult& d = current();
  d.complete = true;
  d.continued_SUMQA = s.SUMQA;
  d.continued_SUMQB = s.SUMQB;
  if (continued) {
    d.continued_beta = s.BETA;
    d.QBARA = s.QBARA;
    d.QBARB = s.QBARB;
  }
  hand_over();
}

void ResultsCollector::on_data_set_refused(const RunState&) {
  current().refused = true;
  hand_over();
}

// The sink gets a reference to a local that dies on return, so it must copy what it keeps. With a
// sink set, a reference from current() dangles after this call.
void ResultsCollector::hand_over() {
  if (!sink_) return;
  // Forgotten before the sink sees it, so that it goes also when the sink
  // throws.
  const DataSetResult finished = std::move(data_sets_.back());
  data_sets_.pop_back();
  sink_(finished);
}

}  // namespace swctt
