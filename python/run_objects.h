#pragma once

#include <pybind11/pybind11.h>

#include <memory>
#include <string>

#include "results/run_results.h"
#include "state/progress.h"

namespace swctt::python {

namespace py = pybind11;

/// Collects a run's results and counts its layers on a meter, if any.
class MeteredCollector final : public ResultsCollector {
 public:
  Progress* meter = nullptr;

  void on_layer_end(const RunState& s, const LayerResult& layer) override {
    ResultsCollector::on_layer_end(s, layer);
    if (meter != nullptr) meter->advance();
  }
  // A refused data set's one layer is read and never simulated.
  void on_data_set_refused(const RunState& s) override {
    ResultsCollector::on_data_set_refused(s);
    if (meter != nullptr) meter->advance();
  }
};

/// What a run left: the deck's name and every data set's results. Shared,
/// read-only, by the Run object and the views into it.
struct RunRecord {
  std::string deck;
  MeteredCollector collector;
};

/// swctt.Run.
struct RunObject {
  std::shared_ptr<const RunRecord> record;
};

/// swctt.DataSetRun: one data set of a run.
struct DataSetRunObject {
  std::shared_ptr<const RunRecord> record;
  std::size_t index = 0;
  const DataSetResult& result() const { return record->collector.data_sets()[index]; }
};

/// swctt.LayerRun: one layer of a data set of a run.
struct LayerRunObject {
  std::shared_ptr<const RunRecord> record;
  std::size_t data_set = 0, layer = 0;
  const LayerResult& result() const {
    return record->collector.data_sets()[data_set].layers[layer];
  }
};

/// Binds Run, DataSetRun, LayerRun and run().
void bind_run(py::module_& m);

}  // namespace swctt::python
