#pragma once

#include <string>
#include <vector>

#include "design/plan_values.h"

namespace swctt {

/// What a rig's limit caps.
enum class LimitKind {
  kInjected,  ///< INJECTED: the total injected volume, QITOT x TFLOW (a schedule's injections), bbl
  kDays,      ///< DAYS: the days on the well, TFLOW + TSOAK + TPROD (a schedule's periods)
  kSamples,   ///< SAMPLES: the number of samples
};

/// One `--limit NAME=MOST`.
struct DesignLimit {
  LimitKind kind = LimitKind::kDays;
  double most = 0;
};

/// What a design costs, in the terms of the limits.
struct DesignTotals {
  double injected = 0;  ///< bbl
  double days = 0;
  std::size_t samples = 0;
};

/// The totals of `design`.
DesignTotals design_totals(const Design& design);

/// Reads `--limit NAME=MOST[,NAME=MOST...]` items (each option's text in
/// turn). Throws swctt::Error (status 2) for a name other than INJECTED,
/// DAYS or SAMPLES, a malformed item, a limit that is not a positive finite
/// number, or a name given twice.
std::vector<DesignLimit> parse_limits(const std::vector<std::string>& texts);

/// Whether `totals` are within every limit.
bool within_limits(const std::vector<DesignLimit>& limits, const DesignTotals& totals);

/// "INJECTED <= 600 bbl, DAYS <= 12": the limits for people to read.
std::string limits_text(const std::vector<DesignLimit>& limits);

/// The name of a limit as --limit takes it.
const char* limit_name(LimitKind kind);

}  // namespace swctt
