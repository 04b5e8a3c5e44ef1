#pragma once

#include <utility>
#include <vector>

#include "fit/data/measured_data.h"
#include "results/run_results.h"

namespace swctt {

/// A tracer's modelled response as a function of the cumulative produced
/// volume: each step's mean produced concentration (CAAVE, CBAVE) placed at
/// the middle of the step's volume, QCUM(K) - QSTEP(K) / 2, and joined by
/// straight lines. Before the first middle it holds the first step's value,
/// from the last middle to the end of the last step, QCUM(NMAX), the last
/// step's value, and beyond that 0: the tracer has been produced out (the
/// layers ran out of tracer, or production ended). Steps that produced no
/// volume are left out.
class ModelCurve {
 public:
  ModelCurve(const DataSetResult& result, Tracer tracer);

  /// The modelled concentration at cumulative volume `volume` (bbl).
  double at(double volume) const;

  /// The (volume, concentration) points the curve joins.
  const std::vector<std::pair<double, double>>& points() const { return points_; }

 private:
  std::vector<std::pair<double, double>> points_;
  double end_ = 0;  ///< QCUM(NMAX): the end of the last step
};

}  // namespace swctt
