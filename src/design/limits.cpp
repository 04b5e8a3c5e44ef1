/*
 * Reads the caps a user puts on a test and measures designs against them. parse_limits turns the
 * option texts into DesignLimit records, design_totals works out what a design costs, and
 * within_limits compares the two kind by kind. One table, kLimits, supplies the names for parsing
 * and the names and units for messages, so a new kind needs a row there and a case in total().
 */
#include "design/limits.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "field/field_test.h"
#include "input/whole_numbers.h"
#include "output/number_text.h"
#include "state/error.h"
#include "state/list_items.h"

namespace swctt {

namespace {

constexpr int kUsage = 2;

struct LimitName {
  LimitKind kind;
  const char* name;
  const char* unit;
};

constexpr LimitName kLimits[] = {
    {LimitKind::kInjected, "INJECTED", " bbl"},
    {LimitKind::kDays, "DAYS", " days"},
    {LimitKind::kSamples, "SAMPLES", ""},
};

const LimitName& entry(LimitKind kind) {
  for (const LimitName& e : kLimits) {
    if (e.kind == kind) return e;
  }
  return kLimits[0];
}

double total(const DesignTotals& totals, LimitKind kind) {
  switch (kind) {
    case LimitKind::kInjected:
      return totals.injected;
    case LimitKind::kDays:
      return totals.days;
    case LimitKind::kSamples:
      break;
  }
  return static_cast<double>(totals.samples);
}

}  // namespace

const char* limit_name(LimitKind kind) { return entry(kind).name; }

DesignTotals design_totals(const Design& design) {
  const DataSetInputs& d = design.deck.data_set;
  DesignTotals totals;
  // With a schedule, its periods replace the deck's durations. Producing periods have a negative
  // rate, so they add days but no injected volume: 200 bbl/day for 2 days, a shut-in of 5 and -100
  // bbl/day for 3 give 400 bbl and 10 days.
  if (design.deck.field) {
    for (const SchedulePeriod& p : design.deck.field->schedule.periods) {
      if (p.rate > 0) totals.injected += p.rate * p.days;
      totals.days += p.days;
    }
  } else {
    totals.injected = static_cast<double>(d.QITOT) * static_cast<double>(d.TFLOW);
    totals.days =
        static_cast<double>(d.TFLOW) + static_cast<double>(d.TSOAK) + static_cast<double>(d.TPROD);
  }
  totals.samples = sample_count(design.sampling, planned_production(design.deck));
  return totals;
}

std::vector<DesignLimit> parse_limits(const std::vector<std::string>& texts) {
  std::vector<DesignLimit> limits;
  for (const std::string& text : texts) {
    for (const std::string& item : list_items(text)) {
      const auto equals = item.find('=');
      // Without an '=' the length is npos, so the whole item is taken as the name.
      const std::string name = upper_case(item.substr(0, equals));
      const auto* known = std::find_if(std::begin(kLimits), std::end(kLimits),
                                       [&](const LimitName& e) { return name == e.name; });
      if (known == std::end(kLimits)) {
        throw Error("--limit: '" + item +
                        "' is not a limit: INJECTED=BBL (the total injected volume), DAYS=D (the "
                        "days on the well) or SAMPLES=N",
                    kUsage);
      }
      DesignLimit limit;
      limit.kind = known->kind;
      const std::string number = equals == std::string::npos ? "" : item.substr(equals + 1);
      // An unreadable number becomes 0, so the one test below refuses it along with zero and
      // negative ones.
      limit.most = parse_finite(number).value_or(0);
      if (!(limit.most > 0)) {
        throw Error("--limit: '" + item + "': the limit must be a positive number", kUsage);
      }
      // The list grows across the option texts, so a repeat is caught even when it comes in a
      // separate --limit.
      for (const DesignLimit& other : limits) {
        if (other.kind == limit.kind) {
          throw Error(std::string("--limit: ") + limit_name(limit.kind) + " is limited twice",
                      kUsage);
        }
      }
      limits.push_back(limit);
    }
  }
  return limits;
}

bool within_limits(const std::vector<DesignLimit>& limits, const DesignTotals& totals) {
  // A hair of slack: a design on its limit, as the deck's reals give it, is within it.
  return std::all_of(limits.begin(), limits.end(), [&](const DesignLimit& limit) {
    // The slack is relative: a limit of 600 admits totals up to 600.0006. With no limits all_of is
    // true and the design passes.
    return total(totals, limit.kind) <= limit.most * (1 + 1e-6);
  });
}

std::string limits_text(const std::vector<DesignLimit>& limits) {
  std::string text;
  for (const DesignLimit& limit : limits) {
    if (!text.empty()) text += ", ";
    text += std::string(limit_name(limit.kind)) + " <= " + significant_text(limit.most, 6) +
            entry(limit.kind).unit;
  }
  return text;
}

}  // namespace swctt
