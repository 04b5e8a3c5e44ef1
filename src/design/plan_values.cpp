/*
 * Turns --vary texts into axes of values, checks them and writes grid points into designs.
 * parse_vary checks one axis by itself, check_axes checks the axes against each other, and
 * check_axes_fit_plan checks them against the plan's deck or schedule. After that grid_size and
 * grid_values number the combinations, and set_axis_value puts one value into a design. The table
 * kPlanValues ties each plan value to its name and, for a deck value, to the data set member that
 * holds it; parsing, reading and writing go through it.
 */
#include "design/plan_values.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>

#include "field/field_test.h"
#include "fit/free_values/free_parameters.h"
#include "input/whole_numbers.h"
#include "state/deck_quantities.h"
#include "state/error.h"
#include "state/list_items.h"
#include "state/shown_text.h"

namespace swctt {

namespace {

constexpr int kUsage = 2;

// One row of the table. A null field sends readers and writers to their special cases: the
// sampling values live in Design::sampling, while period values and DRIFT belong to the schedule.
struct PlanValueName {
  PlanValue value;
  std::string_view name;
  float DataSetInputs::*field;  ///< null for the sampling
};

// Each PlanValue needs a row, because entry() dereferences its search result without testing for
// the end. The names must stay string literals: plan_value_name hands out their data() as a
// null-terminated string.
constexpr std::array<PlanValueName, 11> kPlanValues{{
    {PlanValue::kTINJ, "TINJ", &DataSetInputs::TINJ},
    {PlanValue::kTFLOW, "TFLOW", &DataSetInputs::TFLOW},
    {PlanValue::kTSOAK, "TSOAK", &DataSetInputs::TSOAK},
    {PlanValue::kTPROD, "TPROD", &DataSetInputs::TPROD},
    {PlanValue::kQITOT, "QITOT", &DataSetInputs::QITOT},
    {PlanValue::kQPTOT, "QPTOT", &DataSetInputs::QPTOT},
    {PlanValue::kSamples, "SAMPLES", nullptr},
    {PlanValue::kSampleEvery, "SAMPLE_EVERY", nullptr},
    {PlanValue::kPeriodDays, "DAYS", nullptr},
    {PlanValue::kPeriodRate, "RATE", nullptr},
    {PlanValue::kDrift, "DRIFT", nullptr},
}};

const PlanValueName& entry(PlanValue value) {
  return *std::find_if(kPlanValues.begin(), kPlanValues.end(),
                       [&](const PlanValueName& e) { return e.value == value; });
}

std::string names_list() {
  std::string list;
  for (const PlanValueName& e : kPlanValues) {
    // The closing phrase names these, since they need a number or a schedule.
    if (is_period_value(e.value) || e.value == PlanValue::kDrift) continue;
    if (!list.empty()) list += ", ";
    list += e.name;
  }
  return list + "; with a schedule, DAYSn or RATEn (period n's days or rate) and DRIFT";
}

// Splits "DAYS3" into the entry of DAYS and 3; none for a name that is not a
// period's value with a number of at least 1.
std::optional<std::pair<const PlanValueName*, std::size_t>> period_name(const std::string& name) {
  for (const PlanValueName& e : kPlanValues) {
    if (!is_period_value(e.value) || !name.starts_with(e.name)) continue;
    const std::string digits = name.substr(e.name.size());
    // At most six digits keeps the conversion below from overflowing. A leading zero is refused,
    // which rules out period 0 and gives each period one spelling: DAYS3 is read, DAYS0 and DAYS03
    // are not.
    if (digits.empty() || digits.size() > 6 ||
        digits.find_first_not_of("0123456789") != std::string::npos || digits[0] == '0') {
      return std::nullopt;
    }
    std::size_t period = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), period);
    return std::make_pair(&e, period);
  }
  return std::nullopt;
}

// Being noreturn, it lets callers go on to use a value or position they have just tested, with no
// return of their own.
[[noreturn]] void malformed(const std::string& text) {
  throw Error("--vary: '" + text + "' is not of the form NAME=LO:HI:STEP", kUsage);
}

double grid_number(const std::string& part, const std::string& text) {
  const std::optional<double> value = parse_finite(part);
  if (!value) malformed(text);
  return *value;
}

// The values the plan value can mean: a deck value's physical range, a
// sample count of at least 1, a stretch above 0.
ValueRange range_of(const PlanValueName& e) {
  if (e.value == PlanValue::kSamples)
    return between(1, true, static_cast<double>(kMostSamples), true);
  if (e.value == PlanValue::kSampleEvery || e.value == PlanValue::kPeriodDays) return above(0);
  // The allowed sign depends on the period's rate in the schedule, which is not known here;
  // check_axes_fit_plan tests it.
  if (e.value == PlanValue::kPeriodRate) return kAnyValue;
  if (e.value == PlanValue::kDrift) return at_least(0);
  // Only deck values get this far. The result is dereferenced unchecked, so the name of each row
  // with a field must also be known to find_data_set_quantity.
  return find_data_set_quantity(e.name)->range;
}

}  // namespace

const char* plan_value_name(PlanValue value) { return entry(value).name.data(); }

bool is_period_value(PlanValue value) {
  return value == PlanValue::kPeriodDays || value == PlanValue::kPeriodRate;
}

std::string axis_name(const DesignAxis& axis) {
  std::string name = plan_value_name(axis.value);
  if (is_period_value(axis.value)) name += std::to_string(axis.period);
  return name;
}

const char* plan_value_unit(PlanValue value) {
  switch (value) {
    case PlanValue::kQITOT:
    case PlanValue::kQPTOT:
    case PlanValue::kPeriodRate:
      return "bbl/day";
    case PlanValue::kSamples:
      return "";
    case PlanValue::kSampleEvery:
      return "bbl";
    case PlanValue::kDrift:
      return "ft/day";
    default:
      return "days";
  }
}

double plan_value(PlanValue value, const Design& design) {
  const PlanValueName& e = entry(value);
  if (e.field != nullptr) return design.deck.data_set.*e.field;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A stretch, when set, takes precedence over the count, so the count is reported only without
  // one.
  if (value == PlanValue::kSamples) return design.sampling.every ? nan : design.sampling.count;
  if (value == PlanValue::kSampleEvery) return design.sampling.every.value_or(nan);
  if (value == PlanValue::kDrift && design.deck.field) return field_drift(design.deck);
  return nan;  // a period's: its axis names which
}

void set_plan_value(PlanValue which, double value, Design& design) {
  const PlanValueName& e = entry(which);
  if (e.field != nullptr) {
    // The deck holds floats, so a double is rounded here; parse_vary rounds its grid the same way.
    design.deck.data_set.*e.field = static_cast<float>(value);
  } else if (which == PlanValue::kSamples) {
    // A leftover stretch would keep overriding the count, so it is cleared first.
    design.sampling.every.reset();
    design.sampling.count = static_cast<int>(std::lround(value));
  } else if (which == PlanValue::kDrift) {
    set_field_drift(design.deck, value);
  } else {
    // Meant for SAMPLE_EVERY, but a period's value would land here as well, which is why
    // set_axis_value branches off before calling.
    design.sampling.every = value;
  }
}

void set_axis_value(const DesignAxis& axis, double value, Design& design) {
  if (!is_period_value(axis.value)) {
    set_plan_value(axis.value, value, design);
    return;
  }
  if (!design.deck.field) throw Error(axis_name(axis) + " is a schedule's period value", kUsage);
  // The schedule is held through a shared pointer, so the change goes into a fresh copy; writing
  // in place would alter other designs that point to the same one.
  auto test = std::make_shared<FieldTest>(*design.deck.field);
  // Periods count from 1 and the vector from 0. A period the schedule lacks makes at() throw
  // std::out_of_range; check_axes_fit_plan refuses it earlier with a usage message.
  SchedulePeriod& period = test->schedule.periods.at(axis.period - 1);
  (axis.value == PlanValue::kPeriodDays ? period.days : period.rate) = value;
  design.deck.field = std::move(test);
}

DesignAxis parse_vary(const std::string& text) {
  const auto equals = text.find('=');
  if (equals == std::string::npos) malformed(text);
  std::string name = upper_case(text.substr(0, equals));
  // Lets sample-every stand for SAMPLE_EVERY.
  std::replace(name.begin(), name.end(), '-', '_');
  // Looks for unnumbered names only. DAYS and RATE are left out so that they match solely through
  // period_name, and a bare DAYS ends as an unknown name.
  const PlanValueName* found = std::find_if(
      kPlanValues.begin(), kPlanValues.end(),
      [&](const PlanValueName& e) { return !is_period_value(e.value) && e.name == name; });
  std::size_t period = 0;
  if (const auto numbered = period_name(name)) std::tie(found, period) = *numbered;
  if (found == kPlanValues.end()) {
    throw Error("--vary: '" + text.substr(0, equals) +
                    "' is not a value of the plan that a design " + "may change: one of " +
                    names_list(),
                kUsage);
  }
  const std::string rest = text.substr(equals + 1);
  const auto first = rest.find(':');
  // A missing first colon carries npos over to the second, so one test catches both.
  const auto second = first == std::string::npos ? first : rest.find(':', first + 1);
  if (second == std::string::npos) malformed(text);
  const double lo = grid_number(rest.substr(0, first), text);
  const double hi = grid_number(rest.substr(first + 1, second - first - 1), text);
  const double step = grid_number(rest.substr(second + 1), text);
  if (!(step > 0) || hi < lo)
    throw Error("--vary: '" + text + "': needs STEP > 0 and HI >= LO", kUsage);
  const ValueRange range = range_of(*found);
  // The range is an interval, so testing the two ends covers the values between them.
  if (!range.contains(lo) || !range.contains(hi)) {
    throw Error("--vary: '" + text + "': " + range_text(name, range), kUsage);
  }
  // A last value within a millionth of a step of HI counts as on the grid.
  const double count = std::floor((hi - lo) / step + 1e-6) + 1;
  // Compared as a double, before the cast to int in the loop, because a tiny STEP can give a count
  // that no int holds.
  if (count > static_cast<double>(kMostDesigns)) {
    throw Error("--vary: '" + text + "' has more than " + std::to_string(kMostDesigns) + " values",
                kUsage);
  }
  DesignAxis axis;
  axis.value = found->value;
  axis.period = period;
  for (int i = 0; i < static_cast<int>(count); ++i) {
    // Multiplying from LO avoids the rounding error that repeated adding of STEP would build up.
    const double value = lo + i * step;
    if (axis.value == PlanValue::kSamples) {
      // Each value is tested, not just the ends: 10:11:0.5 has whole ends but contains 10.5.
      if (value != std::floor(value)) {
        throw Error("--vary: '" + text + "': sample counts are whole numbers", kUsage);
      }
      axis.values.push_back(value);
    } else if (found->field != nullptr) {
      // Rounded now, so that the axis lists the very value set_plan_value will store in the deck.
      axis.values.push_back(static_cast<float>(value));
    } else {
      axis.values.push_back(value);
    }
  }
  return axis;
}

void check_axes(const std::vector<DesignAxis>& axes) {
  if (axes.size() > 2) throw Error("--vary: at most two values at a time", kUsage);
  if (axes.size() == 2) {
    // The period counts too: DAYS1 with DAYS2 is a valid pair, DAYS1 with DAYS1 is not. Other axes
    // have period 0, so the value alone decides.
    if (axes[0].value == axes[1].value && axes[0].period == axes[1].period) {
      throw Error("--vary: " + axis_name(axes[0]) + " is varied twice", kUsage);
    }
    const auto sampling = [](const DesignAxis& a) {
      return a.value == PlanValue::kSamples || a.value == PlanValue::kSampleEvery;
    };
    // Both write the same Sampling, so whichever was set second would undo the first.
    if (sampling(axes[0]) && sampling(axes[1])) {
      throw Error("--vary: SAMPLES and SAMPLE_EVERY are two ways of one sampling; vary one",
                  kUsage);
    }
  }
  // In doubles: two axes of 10,000 values each do not overflow.
  double size = 1;
  for (const DesignAxis& axis : axes) size *= static_cast<double>(axis.values.size());
  if (size > static_cast<double>(kMostDesigns)) {
    throw Error("--vary: the grid has " + std::to_string(static_cast<long long>(size)) +
                    " designs, more than " + std::to_string(kMostDesigns),
                kUsage);
  }
}

// Expects axes from parse_vary, whose period numbers start at 1. Sampling axes pass with or
// without a schedule.
void check_axes_fit_plan(const Design& plan, const std::vector<DesignAxis>& axes) {
  const FieldTest* field = plan.deck.field.get();
  for (const DesignAxis& axis : axes) {
    const std::string name = axis_name(axis);
    if (!field) {
      if (axis.value == PlanValue::kDrift) {
        throw Error("--vary: DRIFT is the field model's drift: give --schedule FILE", kUsage);
      }
      if (!is_period_value(axis.value)) continue;
      throw Error("--vary: " + name + " is a period of a schedule: give --schedule FILE", kUsage);
    }
    if (axis.value == PlanValue::kDrift) {
      try {
        // Called only for the error it may throw, which is passed on with the option's name in
        // front; the drift itself is not used.
        field_drift(plan.deck);
      } catch (const Error& error) {
        throw Error("--vary: DRIFT: " + std::string(error.what()), kUsage);
      }
    }
    if (entry(axis.value).field != nullptr) {
      throw Error("--vary: " + name +
                      " is the deck's, which the schedule replaces: vary a period's length "
                      "(DAYSn, days) or rate (RATEn, bbl/day), n counted from 1 as the periods "
                      "stand in " +
                      shown_name(field->schedule.name),
                  kUsage);
    }
    if (!is_period_value(axis.value)) continue;
    const std::vector<SchedulePeriod>& periods = field->schedule.periods;
    // Must come before the rate is looked up below, which indexes the periods unchecked.
    if (axis.period > periods.size()) {
      throw Error("--vary: " + name + ": the schedule " + shown_name(field->schedule.name) +
                      " has " + std::to_string(periods.size()) +
                      (periods.size() == 1 ? " period" : " periods"),
                  kUsage);
    }
    if (axis.value != PlanValue::kPeriodRate) continue;
    const double rate = periods[axis.period - 1].rate;
    const auto refused = [&](const char* why) {
      std::string message = "--vary: " + name + ": period " + std::to_string(axis.period) + " ";
      message += why;
      throw Error(message, kUsage);
    };
    if (rate == 0) refused("is a shut-in: its rate stays 0 (vary its days)");
    // The whole grid is tested because it may cross zero: -100:100:50 on a producing period fails
    // at 0.
    const bool kept = std::all_of(axis.values.begin(), axis.values.end(),
                                  [&](double r) { return rate > 0 ? r > 0 : r < 0; });
    if (!kept) {
      refused(rate > 0 ? "injects: its rate must stay positive (bbl/day)"
                       : "produces: its rate must stay negative (bbl/day), as the schedule has it");
    }
  }
}

std::size_t grid_size(const std::vector<DesignAxis>& axes) {
  // Starting from 1 makes an empty list of axes a grid of one design, the plan unchanged.
  // check_axes bounds the product, so it should run first.
  std::size_t size = 1;
  for (const DesignAxis& axis : axes) size *= axis.values.size();
  return size;
}

std::vector<double> grid_values(const std::vector<DesignAxis>& axes, std::size_t index) {
  std::vector<double> values(axes.size());
  // Peels the index like a number with mixed digits, last axis first. With axes of 3 and 4 values,
  // index 6 gives 6 % 4 = 2 for the second axis, then 6 / 4 = 1 for the first. The index must be
  // below grid_size, since larger ones wrap round, and an axis must not be empty, or the remainder
  // divides by zero.
  for (std::size_t k = axes.size(); k-- > 0;) {
    const std::size_t n = axes[k].values.size();
    values[k] = axes[k].values[index % n];
    index /= n;
  }
  return values;
}

}  // namespace swctt
