#include "design/plan_values.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>

#include "fit/free_values/free_parameters.h"
#include "input/whole_numbers.h"
#include "state/deck_quantities.h"
#include "state/error.h"
#include "state/list_items.h"

namespace swctt {

namespace {

constexpr int kUsage = 2;

struct PlanValueName {
  PlanValue value;
  std::string_view name;
  float DataSetInputs::*field;  ///< null for the sampling
};

constexpr std::array<PlanValueName, 8> kPlanValues{{
    {PlanValue::kTINJ, "TINJ", &DataSetInputs::TINJ},
    {PlanValue::kTFLOW, "TFLOW", &DataSetInputs::TFLOW},
    {PlanValue::kTSOAK, "TSOAK", &DataSetInputs::TSOAK},
    {PlanValue::kTPROD, "TPROD", &DataSetInputs::TPROD},
    {PlanValue::kQITOT, "QITOT", &DataSetInputs::QITOT},
    {PlanValue::kQPTOT, "QPTOT", &DataSetInputs::QPTOT},
    {PlanValue::kSamples, "SAMPLES", nullptr},
    {PlanValue::kSampleEvery, "SAMPLE_EVERY", nullptr},
}};

const PlanValueName& entry(PlanValue value) {
  return *std::find_if(kPlanValues.begin(), kPlanValues.end(),
                       [&](const PlanValueName& e) { return e.value == value; });
}

std::string names_list() {
  std::string list;
  for (const PlanValueName& e : kPlanValues) {
    if (!list.empty()) list += ", ";
    list += e.name;
  }
  return list;
}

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
  if (e.value == PlanValue::kSampleEvery) return above(0);
  return find_data_set_quantity(e.name)->range;
}

}  // namespace

const char* plan_value_name(PlanValue value) { return entry(value).name.data(); }

const char* plan_value_unit(PlanValue value) {
  switch (value) {
    case PlanValue::kQITOT:
    case PlanValue::kQPTOT:
      return "bbl/day";
    case PlanValue::kSamples:
      return "";
    case PlanValue::kSampleEvery:
      return "bbl";
    default:
      return "days";
  }
}

double plan_value(PlanValue value, const Design& design) {
  const PlanValueName& e = entry(value);
  if (e.field != nullptr) return design.deck.data_set.*e.field;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  if (value == PlanValue::kSamples) return design.sampling.every ? nan : design.sampling.count;
  return design.sampling.every.value_or(nan);
}

void set_plan_value(PlanValue which, double value, Design& design) {
  const PlanValueName& e = entry(which);
  if (e.field != nullptr) {
    design.deck.data_set.*e.field = static_cast<float>(value);
  } else if (which == PlanValue::kSamples) {
    design.sampling.every.reset();
    design.sampling.count = static_cast<int>(std::lround(value));
  } else {
    design.sampling.every = value;
  }
}

DesignAxis parse_vary(const std::string& text) {
  const auto equals = text.find('=');
  if (equals == std::string::npos) malformed(text);
  std::string name = upper_case(text.substr(0, equals));
  std::replace(name.begin(), name.end(), '-', '_');
  const auto found = std::find_if(kPlanValues.begin(), kPlanValues.end(),
                                  [&](const PlanValueName& e) { return e.name == name; });
  if (found == kPlanValues.end()) {
    throw Error("--vary: '" + text.substr(0, equals) +
                    "' is not a value of the plan that a design " + "may change: one of " +
                    names_list(),
                kUsage);
  }
  const std::string rest = text.substr(equals + 1);
  const auto first = rest.find(':');
  const auto second = first == std::string::npos ? first : rest.find(':', first + 1);
  if (second == std::string::npos) malformed(text);
  const double lo = grid_number(rest.substr(0, first), text);
  const double hi = grid_number(rest.substr(first + 1, second - first - 1), text);
  const double step = grid_number(rest.substr(second + 1), text);
  if (!(step > 0) || hi < lo)
    throw Error("--vary: '" + text + "': needs STEP > 0 and HI >= LO", kUsage);
  const ValueRange range = range_of(*found);
  if (!range.contains(lo) || !range.contains(hi)) {
    throw Error("--vary: '" + text + "': " + range_text(name, range), kUsage);
  }
  // A last value within a millionth of a step of HI counts as on the grid.
  const double count = std::floor((hi - lo) / step + 1e-6) + 1;
  if (count > static_cast<double>(kMostDesigns)) {
    throw Error("--vary: '" + text + "' has more than " + std::to_string(kMostDesigns) + " values",
                kUsage);
  }
  DesignAxis axis;
  axis.value = found->value;
  for (int i = 0; i < static_cast<int>(count); ++i) {
    const double value = lo + i * step;
    if (axis.value == PlanValue::kSamples) {
      if (value != std::floor(value)) {
        throw Error("--vary: '" + text + "': sample counts are whole numbers", kUsage);
      }
      axis.values.push_back(value);
    } else if (found->field != nullptr) {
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
    if (axes[0].value == axes[1].value) {
      throw Error(std::string("--vary: ") + plan_value_name(axes[0].value) + " is varied twice",
                  kUsage);
    }
    const auto sampling = [](const DesignAxis& a) {
      return a.value == PlanValue::kSamples || a.value == PlanValue::kSampleEvery;
    };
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

std::size_t grid_size(const std::vector<DesignAxis>& axes) {
  std::size_t size = 1;
  for (const DesignAxis& axis : axes) size *= axis.values.size();
  return size;
}

std::vector<double> grid_values(const std::vector<DesignAxis>& axes, std::size_t index) {
  std::vector<double> values(axes.size());
  for (std::size_t k = axes.size(); k-- > 0;) {
    const std::size_t n = axes[k].values.size();
    values[k] = axes[k].values[index % n];
    index /= n;
  }
  return values;
}

}  // namespace swctt
