#include "support/synthetic_data.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "output/number_text.h"
#include "stats/random_draws.h"

namespace swctt {

MeasuredData sample_response(const DataSetResult& run, const SamplingPlan& plan) {
  return sample_response(ModelResponse{&run, nullptr}, plan);
}

MeasuredData sample_response(const ModelResponse& response, const SamplingPlan& plan) {
  MeasuredData data;
  data.name = "sampled run";
  data.has_a = plan.with_a;
  data.has_b = plan.with_b;
  data.has_c = plan.with_c;
  data.axis_header = "QCUM";
  data.axis_column = 1;
  const DataSetResult& run = *response.run;
  std::vector<TracerModel> models;
  for (const Tracer tracer : kMeasuredTracers) {
    if (tracer == Tracer::kC && !plan.with_c) break;
    models.emplace_back(response, plan.adjustment, tracer);
  }
  // Each tracer's peak as measured: over the run's step means.
  std::array<double, 3> peak{0, 0, 0};
  for (const ResponseStep& step : run.response) {
    const double middle = static_cast<double>(step.QCUM) - static_cast<double>(step.QSTEP) / 2;
    for (std::size_t t = 0; t < models.size(); ++t) {
      peak[t] = std::max(peak[t], models[t].at(middle));
    }
  }
  // The generator seeded with the plan's seed as it stands; the cover
  // tracer's noise has a generator of its own, so that the data of A and B
  // are the same with it or without.
  RandomStream noise(plan.seed);
  RandomStream cover_noise(split_mix64(plan.seed));
  int line = 1;
  for (std::size_t k = 0; k < run.response.size(); k += static_cast<std::size_t>(plan.stride)) {
    const ResponseStep& step = run.response[k];
    if (!step.CAAVE || !step.CBAVE) continue;
    MeasuredPoint p;
    p.line = ++line;
    p.volume = static_cast<double>(step.QCUM) - static_cast<double>(step.QSTEP) / 2;
    const double a_noise = noise.normal();
    const double b_noise = noise.normal();
    const double c_noise = plan.with_c ? cover_noise.normal() : 0;
    if (plan.with_a) p.a = models[0].at(p.volume) + plan.noise * peak[0] * a_noise;
    if (plan.with_b) p.b = models[1].at(p.volume) + plan.noise * peak[1] * b_noise;
    if (plan.with_c) p.c = models[2].at(p.volume) + plan.noise * peak[2] * c_noise;
    data.points.push_back(p);
  }
  return data;
}

std::string measured_csv(const MeasuredData& data, double QPTOT) {
  const bool time = QPTOT > 0;
  std::string text = time ? "TIME" : "QCUM";
  if (data.has_a) text += ",CA";
  if (data.has_b) text += ",CB";
  if (data.has_c) text += ",CC";
  text += '\n';
  for (const MeasuredPoint& p : data.points) {
    text += double_text(time ? p.volume / QPTOT : p.volume);
    if (data.has_a) text += ',' + (p.a ? double_text(*p.a) : std::string());
    if (data.has_b) text += ',' + (p.b ? double_text(*p.b) : std::string());
    if (data.has_c) text += ',' + (p.c ? double_text(*p.c) : std::string());
    text += '\n';
  }
  return text;
}

DeckValues validation_deck(int production_steps) {
  DeckValues deck;
  DataSetInputs& d = deck.data_set;
  d.RW = 0.25f;
  d.QITOT = 500;
  d.QPTOT = 500;
  // The same 1500 bbl of production however many steps it is cut into.
  d.DT = static_cast<float>(3.0 / production_steps);
  d.TINJ = 0.5f;
  d.TFLOW = 1;
  d.TSOAK = 5;
  // A whole number of steps less a tenth: the step count rounds up to it,
  // and TPROD / DT stays below the storage limit even for 1000 steps.
  d.TPROD = static_cast<float>((production_steps - 0.1) * d.DT);
  d.PARTK = 4;
  d.CINJ = 100;
  d.NPRINT = 0;
  d.MORE = 0;
  deck.layers.push_back(LayerInputs{1, 10, 0.25f, 0.5f, 0.25f, 0.1f, 1, 1, 1});
  return deck;
}

}  // namespace swctt
