#include "fit/synthetic_data.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "output/number_text.h"

namespace swctt {

namespace {

// Standard normal deviates by Box-Muller, from uniform doubles built from
// the generator's top 53 bits.
class NormalNoise {
 public:
  explicit NormalNoise(std::uint64_t seed) : generator_(seed) {}

  double next() {
    const double u1 = uniform_open();
    const double u2 = uniform_open();
    return std::sqrt(-2 * std::log(u1)) * std::cos(2 * std::numbers::pi * u2);
  }

 private:
  // In (0, 1]: never 0, so the logarithm is finite.
  double uniform_open() { return (static_cast<double>(generator_() >> 11) + 1) * 0x1p-53; }

  std::mt19937_64 generator_;
};

}  // namespace

MeasuredData sample_response(const DataSetResult& run, const SamplingPlan& plan) {
  MeasuredData data;
  data.name = "sampled run";
  data.has_a = plan.with_a;
  data.has_b = plan.with_b;
  double peak_a = 0;
  double peak_b = 0;
  for (const ResponseStep& step : run.response) {
    peak_a = std::max(peak_a, static_cast<double>(step.CAAVE.value_or(0)));
    peak_b = std::max(peak_b, static_cast<double>(step.CBAVE.value_or(0)));
  }
  NormalNoise noise(plan.seed);
  int line = 1;
  for (std::size_t k = 0; k < run.response.size(); k += static_cast<std::size_t>(plan.stride)) {
    const ResponseStep& step = run.response[k];
    if (!step.CAAVE || !step.CBAVE) continue;
    MeasuredPoint p;
    p.line = ++line;
    p.volume = static_cast<double>(step.QCUM) - static_cast<double>(step.QSTEP) / 2;
    const double a_noise = noise.next();
    const double b_noise = noise.next();
    if (plan.with_a) p.a = static_cast<double>(*step.CAAVE) + plan.noise * peak_a * a_noise;
    if (plan.with_b) p.b = static_cast<double>(*step.CBAVE) + plan.noise * peak_b * b_noise;
    data.points.push_back(p);
  }
  return data;
}

std::string measured_csv(const MeasuredData& data) {
  std::string text = "QCUM";
  if (data.has_a) text += ",CA";
  if (data.has_b) text += ",CB";
  text += '\n';
  for (const MeasuredPoint& p : data.points) {
    text += double_text(p.volume);
    if (data.has_a) text += ',' + (p.a ? double_text(*p.a) : std::string());
    if (data.has_b) text += ',' + (p.b ? double_text(*p.b) : std::string());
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
