#include "fit/model/misfit.h"

#include <cctype>
#include <cmath>

#include "fit/model/model_curve.h"
#include "input/whole_numbers.h"
#include "state/error.h"
#include "stats/summary.h"

namespace swctt {

namespace {

double parse_factor(const std::string& text, const std::string& item) {
  const std::optional<double> value = parse_finite(text);
  if (!value || *value < 0) {
    throw Error("--weights: '" + item + "': the factor is not a number >= 0", 2);
  }
  return *value;
}

double peak_factor(const MeasuredData& data, Tracer tracer) {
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
    return Weights{peak_factor(data, Tracer::kA), peak_factor(data, Tracer::kB),
                   peak_factor(data, Tracer::kC)};
  }
  if (text == "none") return Weights{1, 1, 1};
  Weights weights{0, 0, 0};
  std::string rest = text + ",";
  while (!rest.empty()) {
    const std::string item = rest.substr(0, rest.find(','));
    rest.erase(0, item.size() + 1);
    const char letter = item.empty() ? ' ' : static_cast<char>(std::toupper(item[0]));
    if (item.size() < 3 || item[1] != '=' || (letter != 'A' && letter != 'B' && letter != 'C')) {
      throw Error("--weights: '" + item + "' is not peak, none, A=FACTOR, B=FACTOR or C=FACTOR", 2);
    }
    double& factor = letter == 'A' ? weights.a : letter == 'B' ? weights.b : weights.c;
    factor = parse_factor(item.substr(2), item);
  }
  return weights;
}

Misfit::Misfit(const MeasuredData& data, Weights weights, CoverTracer cover)
    : weights_(weights), cover_(cover) {
  for (const Tracer tracer : kMeasuredTracers) {
    if (weights.of(tracer) == 0) continue;
    for (std::size_t i = 0; i < data.points.size(); ++i) {
      if (const auto& value = data.value(i, tracer)) {
        entries_.push_back(Entry{tracer, data.points[i].volume, *value});
      }
    }
  }
}

ModelResponse Misfit::respond(ForwardModel& model, const DeckValues& deck) const {
  return run_response(model, deck, cover_, uses(Tracer::kA) || uses(Tracer::kB), uses(Tracer::kC));
}

void Misfit::model_values(const ModelResponse& response, double* out) const {
  std::optional<ModelCurve> curves[3];
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    std::optional<ModelCurve>& curve = curves[static_cast<std::size_t>(e.tracer)];
    if (!curve) curve = tracer_curve(response, e.tracer);
    out[i] = curve->at(e.volume);
  }
}

void Misfit::residuals_from(const double* model, const ResponseAdjustment& adjustment,
                            double* out) const {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    out[i] = weights_.of(e.tracer) * (e.measured - adjustment.of(e.tracer, model[i]));
  }
}

void Misfit::residuals(const ModelResponse& response, const ResponseAdjustment& adjustment,
                       double* out) const {
  std::vector<double> model(entries_.size());
  model_values(response, model.data());
  residuals_from(model.data(), adjustment, out);
}

void Misfit::residuals(const DataSetResult& result, double* out) const {
  residuals(ModelResponse{&result, nullptr}, ResponseAdjustment{}, out);
}

double Misfit::sum_of_squares(const ModelResponse& response,
                              const ResponseAdjustment& adjustment) const {
  std::vector<double> r(entries_.size());
  residuals(response, adjustment, r.data());
  return swctt::sum_of_squares(r);
}

double Misfit::sum_of_squares(const DataSetResult& result) const {
  return sum_of_squares(ModelResponse{&result, nullptr}, ResponseAdjustment{});
}

double Misfit::null_sum_of_squares() const {
  double sum = 0;
  for (const Entry& e : entries_) {
    const double r = weights_.of(e.tracer) * e.measured;
    sum += r * r;
  }
  return sum;
}

bool Misfit::uses(Tracer tracer) const {
  for (const Entry& e : entries_) {
    if (e.tracer == tracer) return true;
  }
  return false;
}

Misfit Misfit::with_measured(const std::vector<double>& values) const {
  Misfit other = *this;
  for (std::size_t i = 0; i < other.entries_.size(); ++i) other.entries_[i].measured = values[i];
  return other;
}

Misfit Misfit::only(Tracer tracer) const {
  Misfit alone = *this;
  std::erase_if(alone.entries_, [&](const Entry& e) { return e.tracer != tracer; });
  return alone;
}

}  // namespace swctt
