#pragma once

#include <pybind11/pybind11.h>

#include <memory>
#include <string>

#include "results/run_results.h"

namespace swctt::python {

namespace py = pybind11;

/// What a run left: the deck's name and every data set's results. Shared,
/// read-only, by the Run object and the views into it.
struct RunRecord {
  std::string deck;
  ResultsCollector collector;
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
