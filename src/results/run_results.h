#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "state/observer.h"
#include "state/run_state.h"

namespace swctt {

/// The deck values of a data set (deck records 1 to 4).
struct DataSetInputs {
  float RW = 0, QITOT = 0, QPTOT = 0, DT = 0;
  float TINJ = 0, TFLOW = 0, TSOAK = 0, TPROD = 0;
  float PARTK = 0, CINJ = 0;
  std::int32_t NPRINT = 0, MORE = 0;
};

/// The deck values of a layer (layer records 1 and 2).
struct LayerInputs {
  std::int32_t LAYER = 0;
  float H = 0, POR = 0, XLMIX = 0, SOR = 0, RATEK = 0;
  float FFLOW = 0, FPROD = 0;
  std::int32_t LAST = 0;
};

/// One recorded production step of a layer.
struct ProductionStep {
  std::int32_t step = 0;
  float TIME = 0, BBLS = 0, MBTOT = 0, CA2Q = 0, CB2Q = 0;
};

/// A layer as the run left it.
struct LayerResult {
  LayerInputs inputs;
  // Derived at the layer start, for the injection rate.
  float VCELL = 0, QINJ = 0, QPROD = 0, FLUX = 0, DTAU = 0, BETA = 0, ALPHA = 0, RINV = 0;
  std::int32_t front_cell = 0;  ///< NFRONT at the end of injection
  std::optional<ProductionEnd> end;
  std::vector<ProductionStep> steps;
};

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
  std::vector<LayerResult> layers;
  std::vector<ResponseStep> response;  ///< steps 1..NMAX
  // Moments before the tail, and the calculated beta.
  float SUMA = 0, SUMQA = 0, SUMB = 0, SUMQB = 0;
  float calculated_beta = 0;
  // After the tail; none when the solution was not continued.
  std::optional<float> continued_beta, QBARA, QBARB;
};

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
  void on_layer_start(const RunState& s) override;
  void on_injection_end(const RunState& s) override;
  void on_production_step(const RunState& s) override;
  void on_production_end(const RunState& s, ProductionEnd end) override;
  void on_cumulative_end(const RunState& s) override;
  void on_data_set_end(const RunState& s, bool continued) override;
  void on_data_set_refused(const RunState& s) override;

  const std::vector<DataSetResult>& data_sets() const { return data_sets_; }
  void clear() { data_sets_.clear(); }

 private:
  DataSetResult& current() { return data_sets_.back(); }
  LayerResult& current_layer() { return data_sets_.back().layers.back(); }

  bool keep_steps_;
  std::vector<DataSetResult> data_sets_;
};

}  // namespace swctt
