#pragma once

#include <optional>
#include <string>
#include <vector>

#include "fit/data/measured_data.h"
#include "results/run_results.h"
#include "state/inputs.h"
#include "stats/random_draws.h"

namespace swctt {

/// When the produced water is sampled: a number of samples spread evenly
/// over the production, or one sample every so many barrels. Each sample is
/// the mean over its stretch of produced volume and stands at the stretch's
/// middle, as the fit places a step's mean.
struct Sampling {
  int count = 100;              ///< --samples N
  std::optional<double> every;  ///< --sample-every BBL; when given, count is not used

  /// "100 samples", "a sample every 15 bbl".
  std::string text() const;
};

/// The most samples a design may take: beyond them the Jacobian of its
/// residuals outgrows what a design search holds in memory.
inline constexpr std::size_t kMostSamples = 10000;

/// The produced volume the plan asks for, bbl: QPTOT x TPROD, or with a
/// schedule its production periods' rates over their days.
double planned_production(const DeckValues& plan);

/// The number of samples of `produced` bbl: `count`, or the whole stretches
/// of `every` in it.
std::size_t sample_count(const Sampling& sampling, double produced);

/// The middles of the sampled stretches of `produced` bbl: (i - 1/2) x the
/// stretch, the stretch being produced / count or `every`; a last stretch
/// cut short by the end of production is not a sample.
std::vector<double> sample_volumes(const Sampling& sampling, double produced);

/// The noise-free samples of `run` at `volumes`: the modelled curve of each
/// tracer (ModelCurve) there. A tracer is sampled only when `with_a` /
/// `with_b`.
MeasuredData sampled_response(const DataSetResult& run, const std::vector<double>& volumes,
                              bool with_a, bool with_b);

/// Adds normal noise of standard deviation `sd_a` and `sd_b` to the samples,
/// from `random`: per sample, A's deviate, then B's (both drawn whether or
/// not the tracer is sampled, so that a sample's noise does not depend on
/// what else is sampled).
void add_noise(MeasuredData& data, double sd_a, double sd_b, RandomStream& random);

/// The largest mean produced concentration of a tracer over the run's steps.
double response_peak(const DataSetResult& run, Tracer tracer);

}  // namespace swctt
