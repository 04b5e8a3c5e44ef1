#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "results/layer_result.h"
#include "state/inputs.h"
#include "state/observer.h"
#include "state/run_state.h"

namespace swctt {

/// One step of the well's response, summed over the layers.
struct ResponseStep {
  std::int32_t step = 0;
  float QCUM = 0, QSTEP = 0, CAQ = 0, CBQ = 0;
  std::optional<float> CAAVE, CBAVE;  ///< none when the step produced no volume
};

/// A data set as the run left it.
struct DataSetResult {
  std::int32_t number = 0;  ///< ordinal in the deck, from 1
  DataSetInputs inputs;
  bool refused = false;   ///< refused by the storage check
  bool complete = false;  ///< the tail continuation ran
  bool summed = false;    ///< every layer ran and the response was summed
  /// Why the summed response gives no BETA (a conservative tracer produces
  /// no B; a moment beyond the largest real); the data set, and the run,
  /// end after its response (after its report, for a BETA that is no
  /// number).
  std::optional<std::string> beta_cause;
  std::vector<LayerResult> layers;
  std::vector<ResponseStep> response;  ///< steps 1..NMAX
  // Moments before the tail, and the calculated beta.
  float SUMA = 0, SUMQA = 0, SUMB = 0, SUMQB = 0;
  float calculated_beta = 0;
  // After the tail; none when the solution was not continued.
  std::optional<float> continued_beta, QBARA, QBARB;
  // The first moments as the tail continuation left them: with the tail of
  // each tracer that it continued.
  float continued_SUMQA = 0, continued_SUMQB = 0;
};

/// Whether the data set's response is that of A alone, B's none: a
/// conservative tracer's, complete though it gives no BETA.
inline bool response_without_b(const DataSetResult& d) {
  return d.beta_cause && d.SUMB == 0 && d.SUMA > 0;
}

/// Whether the run finished the data set: complete, refused, or ended after
/// a response without B. A data set that a failure cut short is not.
inline bool finished(const DataSetResult& d) {
  return d.complete || d.refused || response_without_b(d);
}

/// Whether a run's failure was the last data set's response without B, with
/// nothing announced after it (MORE below 1): the run then ended with every
/// data set of the deck finished, as a conservative tracer's does.
inline bool run_ended_without_beta(const std::vector<DataSetResult>& data_sets) {
  return !data_sets.empty() && response_without_b(data_sets.back()) &&
         data_sets.back().inputs.MORE < 1;
}

/// The deck values of a data set, as the run read them.
DeckValues deck_values_of(const DataSetResult& result);

/// Residual oil saturation implied by a beta: BETA / (PARTK + BETA).
/// None when PARTK + BETA is 0.
std::optional<double> implied_sor(float beta, float partk);

/// Mean produced concentration of a step, CAQ / QSTEP / 5.615 evaluated as
/// the report does; none when the step produced no volume.
std::optional<float> mean_concentration(float amount, float volume);

/// Collects everything a run produces, data set by data set, for machine-
/// readable results, plots and fitting.
class ResultsCollector : public RunObserver {
 public:
  /// `keep_steps`: keep every production step and the response per step;
  /// without them a data set's result stays small whatever its step count.
  explicit ResultsCollector(bool keep_steps = true) : keep_steps_(keep_steps) {}

  void on_data_set_start(const RunState& s) override;
  void on_layer_end(const RunState& s, const LayerResult& layer) override;
  void on_response_summed(const RunState& s) override;
  void on_cumulative_end(const RunState& s) override;
  void on_data_set_end(const RunState& s, bool continued) override;
  void on_data_set_refused(const RunState& s) override;

  /// Whether the run should keep its layers' production steps.
  bool keeps_steps() const { return keep_steps_; }

  /// Hands each data set, once finished (see finished()), to `sink`
  /// and forgets it, so that a run of any length keeps one data set at a
  /// time; data_sets() then holds at most the data set under way. The sink
  /// may throw to end the run.
  void stream_to(std::function<void(const DataSetResult&)> sink) { sink_ = std::move(sink); }

  const std::vector<DataSetResult>& data_sets() const { return data_sets_; }
  void clear() { data_sets_.clear(); }

 private:
  DataSetResult& current() { return data_sets_.back(); }

  void hand_over();

  bool keep_steps_;
  std::vector<DataSetResult> data_sets_;
  std::function<void(const DataSetResult&)> sink_;
};

}  // namespace swctt
