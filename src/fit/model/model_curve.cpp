/*
 * Turns the step means of a run into points at the middle of each step's volume and interpolates
 * linearly between them.
 */
#include "fit/model/model_curve.h"

#include <algorithm>

namespace swctt {

ModelCurve::ModelCurve(const DataSetResult& result, Tracer tracer) {
  points_.reserve(result.response.size());
  for (const ResponseStep& step : result.response) {
    const std::optional<float>& mean = tracer == Tracer::kA ? step.CAAVE : step.CBAVE;
    if (!mean) continue;
    // A step with QCUM 300 and QSTEP 100 covers 200 to 300, so its mean stands at 250.
    const double middle = static_cast<double>(step.QCUM) - static_cast<double>(step.QSTEP) / 2;
    points_.emplace_back(middle, static_cast<double>(*mean));
  }
  if (!result.response.empty()) end_ = result.response.back().QCUM;
}

double ModelCurve::at(double volume) const {
  if (points_.empty() || volume > end_) return 0;
  // These two returns leave a volume strictly between the first and last points, so the search
  // below finds neither the beginning nor the end and upper - 1 exists.
  if (volume <= points_.front().first) return points_.front().second;
  if (volume >= points_.back().first) return points_.back().second;
  const auto upper = std::upper_bound(points_.begin(), points_.end(), volume,
                                      [](double v, const auto& point) { return v < point.first; });
  const auto& [x1, y1] = *upper;
  const auto& [x0, y0] = *(upper - 1);
  // Between (50, 10) and (150, 30), volume 75 gives 10 + 20 * 25 / 100 = 15.
  return y0 + (y1 - y0) * (volume - x0) / (x1 - x0);
}

}  // namespace swctt
