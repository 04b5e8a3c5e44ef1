#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "design/noise_level.h"
#include "design/plan_values.h"
#include "design/precision.h"
#include "design/simple_beta.h"
#include "fit/data/measured_data.h"
#include "results/run_results.h"
#include "stats/input_distribution.h"

namespace swctt {

class ForwardModel;
class ThreadPool;

/// What a design assumes of the measurements, and the fit that will read them.
struct DesignAssumptions {
  std::string free = "SOR,RATEK";  ///< the fit's free values (--free)
  NoiseLevel noise;
  std::optional<InputDistribution> partk;  ///< PARTK's uncertainty; none: known exactly
  /// The shut-in's drift's (ft/day), with a schedule; none: known exactly.
  std::optional<InputDistribution> drift;
};

/// One design at its guess: what the fit would see without noise, and the
/// precision it would reach.
struct DesignEvaluation {
  Design design;              ///< the free values written in as the fit starts from them
  DataSetResult run;          ///< the first data set run at the guess
  MeasuredData samples;       ///< the planned samples without noise
  double sd_a = 0, sd_b = 0;  ///< the noise of each tracer, concentration units
  Prediction prediction;
  SimpleBeta simple;
  std::int64_t forward_runs = 0;
};

/// Runs `design` at its guess, samples its response, and predicts the
/// precision of its fit from the Jacobian of the residuals in noise units
/// (the fit's own difference steps, on `pool` when given) and of PARTK's
/// and the drift's uncertainty from their derivatives by each. A tracer whose response is 0
/// everywhere is not sampled. Values the fit would refuse as undetermined
/// (refuse_undetermined), or no more measured values than free ones (the
/// fit then gives no intervals), make the prediction undetermined. Throws
/// swctt::Error when the design cannot be run.
DesignEvaluation evaluate_design(const Design& design, const DesignAssumptions& assumptions,
                                 ForwardModel& model, ThreadPool* pool);

}  // namespace swctt
