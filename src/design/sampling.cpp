/*
 * Plans where samples fall along the produced volume and makes the synthetic measurements there.
 * planned_production gives the total volume, sample_count and sample_volumes divide it into equal
 * stretches, and sampled_response reads the modelled curves at their middles. add_noise then
 * changes those samples in place, while response_peak works on the run's own steps.
 */
#include "design/sampling.h"

#include <algorithm>
#include <cmath>

#include "field/field_test.h"
#include "fit/model/model_curve.h"
#include "output/number_text.h"

namespace swctt {

std::string Sampling::text() const {
  if (every) return "a sample every " + significant_text(*every, 6) + " bbl";
  return std::to_string(count) + (count == 1 ? " sample" : " samples");
}

double planned_production(const DeckValues& plan) {
  if (!plan.field) {
    return static_cast<double>(plan.data_set.QPTOT) * static_cast<double>(plan.data_set.TPROD);
  }
  double produced = 0;
  for (const SchedulePeriod& p : plan.field->schedule.periods) {
    // Production periods have negative rates, so subtracting adds to the total: a rate of -100
    // over 3 days gives 300. Other periods are passed over.
    if (p.rate < 0) produced -= p.rate * p.days;
  }
  return produced;
}

std::size_t sample_count(const Sampling& sampling, double produced) {
  // Written as a negation so that a NaN volume gives no samples either.
  if (!(produced > 0)) return 0;
  if (!sampling.every) return static_cast<std::size_t>(std::max(sampling.count, 0));
  // A stretch that ends within a millionth of itself of the end counts.
  const double whole = std::floor(produced / *sampling.every + 1e-6);
  // The cap keeps the quotient within the range of std::size_t, outside which the cast is
  // undefined.
  return whole > 0 ? static_cast<std::size_t>(std::min(whole, 1e15)) : 0;
}

std::vector<double> sample_volumes(const Sampling& sampling, double produced) {
  std::vector<double> volumes;
  const std::size_t count = sample_count(sampling, produced);
  if (count == 0) return volumes;
  const double stretch = sampling.every ? *sampling.every : produced / static_cast<double>(count);
  // 300 bbl in 3 samples has stretches of 100, with middles at 50, 150 and 250.
  for (std::size_t i = 0; i < count; ++i)
    volumes.push_back((static_cast<double>(i) + 0.5) * stretch);
  return volumes;
}

MeasuredData sampled_response(const DataSetResult& run, const std::vector<double>& volumes,
                              bool with_a, bool with_b) {
  MeasuredData data;
  data.name = "planned samples";
  data.has_a = with_a;
  data.has_b = with_b;
  const ModelCurve a(run, Tracer::kA);
  const ModelCurve b(run, Tracer::kB);
  int line = 1;
  for (const double volume : volumes) {
    MeasuredPoint p;
    p.line = ++line;
    p.volume = volume;
    if (with_a) p.a = a.at(volume);
    if (with_b) p.b = b.at(volume);
    data.points.push_back(p);
  }
  return data;
}

void add_noise(MeasuredData& data, double sd_a, double sd_b, RandomStream& random) {
  for (MeasuredPoint& p : data.points) {
    const double a_noise = random.normal();
    const double b_noise = random.normal();
    if (p.a) *p.a += sd_a * a_noise;
    if (p.b) *p.b += sd_b * b_noise;
  }
}

double response_peak(const DataSetResult& run, Tracer tracer) {
  double peak = 0;
  for (const ResponseStep& step : run.response) {
    const std::optional<float>& c = tracer == Tracer::kA ? step.CAAVE : step.CBAVE;
    // A step without a mean counts as 0, so the peak is 0 for a run without steps.
    peak = std::max(peak, static_cast<double>(c.value_or(0)));
  }
  return peak;
}

}  // namespace swctt
