/*
 * Turns measured values and a model result into the weighted residuals of a fit. parse_weights
 * gives each tracer a factor, and the Misfit constructor copies the measured values whose tracer
 * has a non-zero one into a flat list, A's before B's. The residuals, both sums and uses all run
 * over that list, so its order and length stay the same for the object's life.
 */
#include "fit/misfit.h"

#include <charconv>
#include <cmath>

#include "fit/model_curve.h"
#include "state/error.h"

namespace swctt {

namespace {

// The whole text must be the number: "0.5x" is refused, and so is a leading "+", which from_chars
// does not take. It does read "inf" and "nan", hence the finite test.
double parse_factor(const std::string& text, const std::string& item) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
      !std::isfinite(value) || value < 0) {
    throw Error("--weights: '" + item + "': the factor is not a number >= 0", 2);
  }
  return value;
}

double peak_factor(const MeasuredData& data, Tracer tracer) {
  // A tracer without values gets 0, which leaves it out of the fit, instead of the error for a
  // peak of 0. A peak of 40 gives 0.025.
  if (data.count(tracer) == 0) return 0;
  const double peak = data.peak(tracer);
  if (peak == 0) {
    throw Error("measured data '" + data.name + "': every value of " + tracer_name(tracer) +
                " is 0, so it has no peak to scale by (give --weights)");
  }
  return 1 / peak;
}

}  // namespace

Weights parse_weights(const std::string& text, const MeasuredData& data) {
  if (text.empty() || text == "peak") {
    return Weights{peak_factor(data, Tracer::kA), peak_factor(data, Tracer::kB)};
  }
  if (text == "none") return Weights{1, 1};
  Weights weights{0, 0};
  // The added comma ends the last item like the others: "A=2,B=0.5," yields "A=2", then "B=0.5",
  // then nothing. An empty item, as in "A=2,,B=1", is refused.
  std::string rest = text + ",";
  while (!rest.empty()) {
    const std::string item = rest.substr(0, rest.find(','));
    rest.erase(0, item.size() + 1);
    // The length is tested first, so that the indexing is valid and "A=" without a factor is
    // refused.
    if (item.size() < 3 || item[1] != '=' ||
        (item[0] != 'A' && item[0] != 'a' && item[0] != 'B' && item[0] != 'b')) {
      throw Error("--weights: '" + item + "' is not peak, none, A=FACTOR or B=FACTOR", 2);
    }
    double& factor = (item[0] == 'A' || item[0] == 'a') ? weights.a : weights.b;
    factor = parse_factor(item.substr(2), item);
  }
  return weights;
}

Misfit::Misfit(const MeasuredData& data, Weights weights) : weights_(weights) {
  for (const Tracer tracer : {Tracer::kA, Tracer::kB}) {
    if (weights.of(tracer) == 0) continue;
    for (std::size_t i = 0; i < data.points.size(); ++i) {
      if (const auto& value = data.value(i, tracer)) {
        entries_.push_back(Entry{tracer, data.points[i].volume, *value});
      }
    }
  }
}

// The caller provides room for size() values. With a factor of 0.025, a measured 30 and a model
// value of 26 give 0.1.
void Misfit::residuals(const DataSetResult& result, double* out) const {
  const ModelCurve a(result, Tracer::kA);
  const ModelCurve b(result, Tracer::kB);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    const ModelCurve& curve = e.tracer == Tracer::kA ? a : b;
    out[i] = weights_.of(e.tracer) * (e.measured - curve.at(e.volume));
  }
}

double Misfit::sum_of_squares(const DataSetResult& result) const {
  std::vector<double> r(entries_.size());
  residuals(result, r.data());
  double sum = 0;
  for (const double value : r) sum += value * value;
  return sum;
}

double Misfit::null_sum_of_squares() const {
  double sum = 0;
  for (const Entry& e : entries_) {
    const double r = weights_.of(e.tracer) * e.measured;
    sum += r * r;
  }
  return sum;
}

// False also for a tracer with a non-zero weight but no measured values.
bool Misfit::uses(Tracer tracer) const {
  for (const Entry& e : entries_) {
    if (e.tracer == tracer) return true;
  }
  return false;
}

}  // namespace swctt
