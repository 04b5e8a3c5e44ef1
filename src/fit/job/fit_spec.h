#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fit/data/column_roles.h"
#include "fit/data/data_read_options.h"
#include "stats/input_distribution.h"

namespace swctt {

/// The bounds given to one free value; an open side keeps its default.
struct BoundSpec {
  std::string name;  ///< a free value's name: SOR, RATEK2, BG_A, ...
  std::optional<double> lower, upper;

  /// "SOR=0.05:0.5", "RATEK=:2": as messages show it.
  std::string text() const;
};

/// How each tracer's residuals are scaled.
struct WeightSpec {
  enum class Kind {
    kPeak,     ///< 1 / the tracer's peak measured value: the tracers count alike
    kNone,     ///< 1 each: residuals in concentration units
    kFactors,  ///< the factors given; a tracer without one is not fitted
  };
  Kind kind = Kind::kPeak;
  std::optional<double> a, b, c;  ///< kFactors: of A, B and the cover tracer C
};

/// A grid of one deck value whose misfit is found at every point.
struct ScanSpec {
  std::string name;  ///< SOR, RATEK, XLMIX, a layer's own, or one flow fraction
  double low = 0, high = 0, step = 0;

  /// "SOR=0.1:0.4:0.05": as messages show it.
  std::string text() const;
};

/// How a bootstrap data set gets its noise.
enum class NoiseModel {
  kResiduals,  ///< the best fit's residuals, resampled with replacement per tracer
  kNormal,     ///< normal noise at the best fit's residual level per tracer
};

/// Whether the fit starts with a stage on the cover tracer alone.
enum class StageChoice {
  kDefault,       ///< the cover tracer's stage when the data have it and one of its values is free
  kAll,           ///< every free value at once
  kCoverThenAll,  ///< the cover tracer's stage first, refused when it cannot be had
};

/// The uncertainty of the fitted values asked for.
struct UncertaintySpec {
  bool profile = false;                   ///< the profile interval of every free value
  std::vector<UncertainInput> uncertain;  ///< deck values known only to a distribution
  bool bootstrap = false;                 ///< data sets of the fitted curve and resampled noise
  std::optional<std::size_t> bootstrap_count;  ///< the bootstrap's count, which is the draws'
  NoiseModel noise = NoiseModel::kResiduals;   ///< of the bootstrap's data sets
  std::optional<std::size_t> draws;            ///< of the Monte Carlo loop; none: the default
  bool posterior = false;                      ///< sample the posterior
  std::optional<std::size_t> walkers, steps;   ///< of the posterior's sampler; none: defaults
  std::optional<double> sd_a, sd_b, sd_c;      ///< known SDs of a measured value, conc. units

  /// Whether any uncertainty is asked for.
  bool any() const { return profile || !uncertain.empty() || bootstrap || posterior; }
};

/// A fit of a data set to measured data, every value read and typed by the
/// edge that received it (the command line, Python's keywords). The names
/// of options in messages are the command line's; the Python edge shows
/// them as its keywords (keyword_message).
struct FitSpec {
  std::string deck_name = "<deck>";  ///< the base deck, as results and messages name it
  std::string data_name = "<data>";  ///< the measured data, likewise
  /// The schedule the field model runs the values by (they carry it), as
  /// results name it; none: the deck model.
  std::optional<std::string> schedule_name;
  std::vector<std::string> free{"SOR", "RATEK"};  ///< the values fitted, in their order
  /// false: a scan alone, the other values as the deck gives them, nothing fitted.
  bool fitting = true;
  std::vector<BoundSpec> bounds;
  WeightSpec weights;
  std::optional<ScanSpec> scan;
  int max_iterations = 50;  ///< of the least-squares solver
  /// The cover tracer's own slug time, days; none: the ester's (TINJ).
  std::optional<double> cover_slug;
  StageChoice stages = StageChoice::kDefault;
  /// How the measured data are read: the roles of columns not known by
  /// name, the separator, the header row, values below detection, dates.
  DataReadOptions reading;
  int starts = 1;          ///< fits from that many starts, the best kept
  std::uint64_t seed = 1;  ///< of the starts' hypercube and of every draw of the uncertainty
  UncertaintySpec uncertainty;
};

/// The least and most a count of the spec takes.
inline constexpr int kMostIterations = 100000;
inline constexpr int kMostStarts = 10000;
inline constexpr std::size_t kFewestDraws = 2;
inline constexpr std::size_t kFewestWalkers = 2;
/// Fewer steps leave too little for the burn-in and the autocorrelation times.
inline constexpr std::size_t kFewestSteps = 100;
inline constexpr std::size_t kMostCount = 10'000'000;
/// The most values a scan's grid holds.
inline constexpr std::size_t kMostScanValues = 1000;

/// The first of the two checks of a fit: the spec on its own, before any
/// file is read. Throws swctt::Error (status 2, a usage error) naming the
/// option for a count out of its range, bounds with LO not below HI, a
/// weight that is not a finite number >= 0 (or none given), a scan's STEP
/// <= 0, HI < LO or more than 1000 values, a cover slug that is not a
/// positive number, a column given twice, no free value named or one named
/// twice, two counts of the one Monte Carlo loop, draws with nothing to
/// draw, a noise model without the bootstrap, sampler options without the
/// posterior, a residual SD that is not > 0, and uncertainty without a fit.
/// The checks against the deck and the data are the job's (run_fit_job).
void check_fit_spec(const FitSpec& spec);

/// `message` (one of the fit's) in the terms of Python's keywords: every
/// option "--max-iterations" named as "max_iterations=".
std::string keyword_message(const std::string& message);

}  // namespace swctt
