/*
 * Keeps the values a fit may change: it parses their names, gives them starts and bounds, and
 * writes trial values into copies of the base deck. The order of parameters_ is the order of the
 * solver's array, so x[i] belongs to parameters_[i]. Values no longer fitted stay in held_ and are
 * still applied. Deck and schedule values go through apply(), those of the measured response
 * through adjustment(). tied(), subset(), started_at() and with_base() return changed copies, so a
 * fit can pass from one set to another.
 */
#include "fit/free_values/free_parameters.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "field/field_test.h"
#include "fit/data/measured_data.h"
#include "fit/free_values/response_values.h"
#include "output/number_text.h"
#include "state/error.h"
#include "state/list_items.h"

namespace swctt {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Passed to Error for mistakes in the names and bounds the user gave; errors met while trial
// values are applied go without it.
constexpr int kUsage = 2;

// The free values of the deck: their names on the command line and the
// layer value of the table of deck values that each one changes.
struct KindName {
  std::string_view name;
  ParameterKind kind;
  std::string_view deck_name;
};
// parse_parameter_name() settles on the first name that begins the text, so no name here may be
// the beginning of another.
constexpr std::array<KindName, 6> kKinds{{
    {"SOR", ParameterKind::kSor, "SOR"},
    {"RATEK", ParameterKind::kRatek, "RATEK"},
    {"XLMIX", ParameterKind::kXlmix, "XLMIX"},
    {"FLOW", ParameterKind::kFlow, "FFLOW"},  // FPROD follows in the base deck's proportion
    {"DISPERSIVITY", ParameterKind::kDispersivity, ""},  // the schedule's, no deck value
    {"DRIFT", ParameterKind::kDrift, ""},                // the schedule's shut-in drift
}};

// The dispersivity's physical values, ft.
constexpr ValueRange kDispersivityRange = at_least(0);
// The drift's, ft/day; its direction is the schedule's.
constexpr ValueRange kDriftRange = at_least(0);
// Where a fit of the drift starts when the schedule gives none: at 0 the
// response does not change with the drift to first order (its sign is the
// direction's), so the fit would not move.
constexpr double kDriftStart = 0.1;

// The layer value a free value of the deck changes.
const LayerQuantity& deck_quantity(ParameterKind kind) {
  // The dispersivity and the drift have an empty deck name and no entry to find, so callers deal
  // with those kinds before coming here.
  const auto found =
      std::find_if(kKinds.begin(), kKinds.end(), [&](const KindName& k) { return k.kind == kind; });
  return *find_layer_quantity(found == kKinds.end() ? "FFLOW" : found->deck_name);
}

// These are search limits and can be narrower than the physical range: the dispersivity starts
// from 0.001 although 0 is allowed, and set_bounds() may widen it that far. For a total flow of 1
// a flow fraction may move from 0.001 to 1.
void default_bounds(FreeParameter& p, double total_flow) {
  switch (p.kind) {
    case ParameterKind::kSor:
      p.lower = 0;
      p.upper = 0.99;
      break;
    case ParameterKind::kRatek:
      p.lower = 0;
      p.upper = kInfinity;
      break;
    case ParameterKind::kXlmix:
      p.lower = 0.01;
      p.upper = kInfinity;
      break;
    case ParameterKind::kFlow:
      p.lower = 0.001 * total_flow;
      p.upper = total_flow;
      break;
    case ParameterKind::kDispersivity:
      p.lower = 0.001;
      p.upper = kInfinity;
      break;
    case ParameterKind::kDrift:
      p.lower = 0;
      p.upper = kInfinity;
      break;
    default:
      break;  // the misfit's values bring their own
  }
}

// The table holds a pointer to the layer's member; std::get throws if that member is not a float,
// so a kind added to kKinds must name a real value.
float& field(LayerInputs& layer, ParameterKind kind) {
  return layer.*std::get<float LayerInputs::*>(deck_quantity(kind).in_inputs);
}

// The largest real a deck holds.
constexpr double kLargestReal = std::numeric_limits<float>::max();

}  // namespace

const ValueRange& physical_range(ParameterKind kind) {
  if (is_response_kind(kind)) return response_range(kind);
  if (kind == ParameterKind::kDispersivity) return kDispersivityRange;
  if (kind == ParameterKind::kDrift) return kDriftRange;
  return deck_quantity(kind).range;
}

std::string range_text(const std::string& name, const ValueRange& range) {
  return name + " must be " + (range.has_low && range.has_high ? "in " : "") + range.text();
}

// Expects `name` in upper case. With three layers, SOR2 gives layer 2, plain SOR gives layer 0,
// which stands for all layers together, and SOR4 is refused.
FreeParameter parse_parameter_name(const std::string& name, int layers) {
  if (std::optional<FreeParameter> p = parse_response_name(name)) return *p;
  for (const KindName& k : kKinds) {
    if (name.rfind(k.name, 0) != 0) continue;
    const std::string digits = name.substr(k.name.size());
    FreeParameter p;
    p.name = name;
    p.kind = k.kind;
    if (!digits.empty()) {
      const auto [end, error] =
          std::from_chars(digits.data(), digits.data() + digits.size(), p.layer);
      // SOR0, SORX and SOR2A leave the loop here and get the general message below.
      if (error != std::errc() || end != digits.data() + digits.size() || p.layer < 1) break;
      if (p.layer > layers) {
        throw Error("'" + name + "': the data set has " + std::to_string(layers) +
                        (layers == 1 ? " layer" : " layers"),
                    kUsage);
      }
    }
    if (p.kind == ParameterKind::kDrift && p.layer != 0) {
      throw Error("'" + name + "': the drift is the test's, not a layer's (DRIFT)", kUsage);
    }
    if (p.kind == ParameterKind::kFlow && layers < 2) {
      throw Error("'" + name + "': flow fractions are free only in a data set of several layers",
                  kUsage);
    }
    if (p.kind == ParameterKind::kFlow && p.layer == layers) {
      throw Error("'" + name + "': the last layer's flow fraction follows from the others", kUsage);
    }
    return p;
  }
  throw Error(
      "'" + name +
          "' is not a parameter (SOR, RATEK, XLMIX, FLOW, DISPERSIVITY, or one of them "
          "with a layer number; DRIFT; BG_A, BG_B, BG_C, DILUTION, SCALE_A, SCALE_B, SCALE_C)",
      kUsage);
}

// Each name is parsed, checked against those already taken, and then given its start and default
// bounds. A FLOW without a number is first expanded, because flows cannot share one value: with
// three layers it becomes FLOW1 and FLOW2, and the last layer takes the rest.
ParameterSet::ParameterSet(const std::vector<std::string>& names, const DeckValues& base)
    : base_(base) {
  const int layers = static_cast<int>(base.layers.size());
  // Summed before the names are handled, since the default flow bounds are fractions of it.
  for (const LayerInputs& layer : base.layers) total_flow_ += layer.FFLOW;
  if (names.empty()) throw Error("--free: no parameter named", kUsage);
  for (const std::string& name : names) {
    FreeParameter p = parse_parameter_name(upper_case(name), layers);
    std::vector<FreeParameter> expanded;
    if (p.kind == ParameterKind::kFlow && p.layer == 0) {
      for (int n = 1; n < layers; ++n) {
        expanded.push_back(parse_parameter_name("FLOW" + std::to_string(n), layers));
      }
    } else {
      expanded.push_back(p);
    }
    for (FreeParameter& q : expanded) {
      for (const FreeParameter& other : parameters_) {
        // Kind and tracer together tell what is set. SOR1 beside SOR2 is accepted, but SOR beside
        // SOR2 is refused, as both would write layer 2.
        if (other.kind != q.kind || other.tracer != q.tracer) continue;
        if (other.layer == q.layer) throw Error("--free: '" + q.name + "' is named twice", kUsage);
        if (other.layer == 0 || q.layer == 0) {
          throw Error("--free: '" + other.name + "' and '" + q.name + "' both set the same value",
                      kUsage);
        }
      }
      if (is_response_kind(q.kind)) {
        parameters_.push_back(q);
        continue;
      }
      // A value shared by all layers starts from the first layer's.
      const int index = q.layer == 0 ? 0 : q.layer - 1;
      if (q.kind == ParameterKind::kDispersivity) {
        if (!base_.field) {
          throw Error("'" + q.name + "' is the field model's dispersivity: give a schedule",
                      kUsage);
        }
        q.start = field_dispersivity(base_, index + 1);
        default_bounds(q, total_flow_);
        parameters_.push_back(q);
        continue;
      }
      if (q.kind == ParameterKind::kDrift) {
        if (!base_.field) {
          throw Error("'" + q.name + "' is the field model's drift: give a schedule", kUsage);
        }
        const double drift = field_drift(base_);
        q.start = drift > 0 ? drift : kDriftStart;
        default_bounds(q, total_flow_);
        parameters_.push_back(q);
        continue;
      }
      LayerInputs& layer = base_.layers[static_cast<std::size_t>(index)];
      // set_value() divides by this flow to scale FPROD, so zero has to be refused before any deck
      // is built.
      if (q.kind == ParameterKind::kFlow && layer.FFLOW == 0) {
        throw Error("'" + q.name + "': the base deck's FFLOW of that layer is 0", kUsage);
      }
      // balance_last_flow() divides by the last layer's flow in the same way, whichever flow is
      // free.
      if (q.kind == ParameterKind::kFlow && base_.layers.back().FFLOW == 0) {
        throw Error("'" + q.name + "': the base deck's FFLOW of the last layer is 0", kUsage);
      }
      q.start = field(layer, q.kind);
      default_bounds(q, total_flow_);
      parameters_.push_back(q);
    }
  }
}

// An end left out keeps its present bound: giving SOR only a lower end of 0.1 leaves the upper at
// 0.99. Names are matched as stored, so once FLOW has been expanded its bounds must be given to
// FLOW1 and so on.
void ParameterSet::set_bounds(const std::vector<BoundSpec>& bounds) {
  for (const BoundSpec& bound : bounds) {
    const std::string item = upper_case(bound.text());
    const std::string name = upper_case(bound.name);
    const int index = find(name);
    if (index < 0) throw Error("--bounds: '" + name + "' is not free", kUsage);
    FreeParameter& p = parameters_[static_cast<std::size_t>(index)];
    p.lower = bound.lower.value_or(p.lower);
    p.upper = bound.upper.value_or(p.upper);
    // The negated comparison also refuses an end that is not a number.
    if (!(p.lower < p.upper)) throw Error("--bounds: '" + item + "': LO is not below HI", kUsage);
    // An open end (infinite) passes only where the value has no end there.
    const ValueRange& range = physical_range(p.kind);
    if (!range.contains(p.lower) || !range.contains(p.upper)) {
      throw Error("--bounds: '" + item + "': " + range_text(p.name, range), kUsage);
    }
    // A bound written past the largest real, infinite or not, is none a
    // real can meet: an end left out is the way to leave a value unbounded.
    for (const std::optional<double>& end : {bound.lower, bound.upper}) {
      if (end && std::abs(*end) > kLargestReal) {
        throw Error("--bounds: '" + item + "': " + significant_text(*end, 6) +
                        " is beyond the range of a real (leave the end out for no bound)",
                    kUsage);
      }
    }
  }
}

int ParameterSet::find(const std::string& name) const {
  for (std::size_t i = 0; i < parameters_.size(); ++i) {
    if (parameters_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// A deck value outside its bounds is moved to the nearer one, so a SOR of 0 with a lower bound of
// 0.1 starts at 0.1.
std::vector<double> ParameterSet::start() const {
  std::vector<double> x;
  for (const FreeParameter& p : parameters_) x.push_back(std::clamp(p.start, p.lower, p.upper));
  return x;
}

// Works on a fresh copy of the base deck, so calls do not build on one another. `x` needs one
// value for each free parameter, in their order. Throws when the flows leave nothing for the last
// layer.
DeckValues ParameterSet::apply(const double* x) const {
  DeckValues deck = base_;
  bool flows = false;
  for (const auto& [p, value] : held_) {
    set_value(p, static_cast<float>(value), base_, deck);
    flows = flows || p.kind == ParameterKind::kFlow;
  }
  for (std::size_t i = 0; i < parameters_.size(); ++i) {
    set_value(parameters_[i], static_cast<float>(x[i]), base_, deck);
    flows = flows || parameters_[i].kind == ParameterKind::kFlow;
  }
  // Must come after both loops: the last flow is the remainder once held and free flows are in
  // place.
  if (flows) balance_last_flow(base_, deck);
  return deck;
}

std::optional<ParameterSet> ParameterSet::tied() const {
  const std::size_t layers = base_.layers.size();
  if (layers < 2) return std::nullopt;
  ParameterSet coarse = *this;
  coarse.parameters_.clear();
  bool any = false;
  for (const FreeParameter& p : parameters_) {
    std::size_t own = 0;
    double lower = -kInfinity;
    double upper = kInfinity;
    for (const FreeParameter& q : parameters_) {
      if (q.kind != p.kind || q.layer == 0) continue;
      // The constructor refuses the same layer twice, so a count equal to the number of layers
      // means that each one has its own value.
      ++own;
      lower = std::max(lower, q.lower);
      upper = std::min(upper, q.upper);
    }
    // Layers whose bounds do not overlap cannot share a value; their bounds
    // already keep them from swapping.
    const bool tie =
        p.kind != ParameterKind::kFlow && p.layer != 0 && own == layers && lower < upper;
    if (!tie) {
      coarse.parameters_.push_back(p);
      continue;
    }
    any = true;
    // A kind is tied as a whole or not at all, so a match by kind is the shared value begun by an
    // earlier layer.
    const auto shared = std::find_if(coarse.parameters_.begin(), coarse.parameters_.end(),
                                     [&](const FreeParameter& q) { return q.kind == p.kind; });
    if (shared == coarse.parameters_.end()) {
      FreeParameter first = p;
      // Dropping the number turns SOR1 into SOR, and layer 0 makes set_value() write the value to
      // all layers.
      first.name = p.name.substr(0, p.name.find_first_of("0123456789"));
      first.layer = 0;
      first.start = p.start / static_cast<double>(layers);
      coarse.parameters_.push_back(first);
    } else {
      shared->start += p.start / static_cast<double>(layers);
      shared->lower = std::max(shared->lower, p.lower);
      shared->upper = std::min(shared->upper, p.upper);
    }
  }
  if (!any) return std::nullopt;
  return coarse;
}

// `x` follows the order of `coarse`. A tied SOR of 0.3 becomes the start of both SOR1 and SOR2, a
// value with the same name in both sets carries over, and one without a counterpart keeps its own
// start.
std::vector<double> ParameterSet::start_from_tied(const ParameterSet& coarse,
                                                  const std::vector<double>& x) const {
  std::vector<double> start = this->start();
  for (std::size_t j = 0; j < parameters_.size(); ++j) {
    for (std::size_t k = 0; k < coarse.parameters_.size(); ++k) {
      const FreeParameter& t = coarse.parameters_[k];
      const FreeParameter& p = parameters_[j];
      const bool same = t.name == p.name || (t.layer == 0 && t.kind == p.kind && p.layer != 0);
      if (same) start[j] = std::clamp(x[k], p.lower, p.upper);
    }
  }
  return start;
}

// With three layers and SOR and FLOW1 free, layers 1 and 3 get "fitted: SOR FFLOW FPROD" and layer
// 2 gets "fitted: SOR".
std::vector<std::string> ParameterSet::layer_remarks() const {
  std::vector<std::string> remarks(base_.layers.size());
  for (std::size_t i = 0; i < remarks.size(); ++i) {
    std::string names;
    for (const FreeParameter& p : parameters_) {
      if (is_response_kind(p.kind) || p.kind == ParameterKind::kDispersivity ||
          p.kind == ParameterKind::kDrift) {
        continue;
      }
      const bool here =
          p.layer == 0 ? p.kind != ParameterKind::kFlow : p.layer == static_cast<int>(i) + 1;
      // The last layer's flow is not a free value itself, but it changes whenever another layer's
      // does.
      const bool last_flow = p.kind == ParameterKind::kFlow && i + 1 == remarks.size();
      if (!here && !last_flow) continue;
      const std::string what = p.kind == ParameterKind::kFlow    ? "FFLOW FPROD"
                               : p.kind == ParameterKind::kSor   ? "SOR"
                               : p.kind == ParameterKind::kRatek ? "RATEK"
                                                                 : "XLMIX";
      // Several free flows reach the last layer, so a name already present is not added again.
      if (names.find(what) == std::string::npos) names += (names.empty() ? "" : " ") + what;
    }
    if (!names.empty()) remarks[i] = "fitted: " + names;
  }
  return remarks;
}

// The counterpart of apply() for the same `x`: set_value() passes over response values, and here
// they are gathered, held ones first.
ResponseAdjustment ParameterSet::adjustment(const double* x) const {
  ResponseAdjustment adjustment;
  for (const auto& [p, value] : held_) set_response_value(p, value, adjustment);
  for (std::size_t i = 0; i < parameters_.size(); ++i) {
    // As the deck's values, rounded to reals: the fit's key is the rounded value.
    set_response_value(parameters_[i], static_cast<float>(x[i]), adjustment);
  }
  return adjustment;
}

// Replaces whatever upper bound was there, so a bound chosen by the user has to be set after this
// call to last. If the peak is not positive, the former bound stays.
void ParameterSet::bound_backgrounds(const MeasuredData& data) {
  for (FreeParameter& p : parameters_) {
    if (p.kind != ParameterKind::kBackground) continue;
    if (data.count(p.tracer) == 0) {
      throw Error("'" + p.name + "' cannot be fitted: the measured data have no values of " +
                  tracer_name(p.tracer));
    }
    if (data.peak(p.tracer) > 0) p.upper = data.peak(p.tracer);
  }
}

// The values are stored as given; start() brings them into the bounds when it is called.
ParameterSet ParameterSet::started_at(const std::vector<double>& x) const {
  ParameterSet set = *this;
  for (std::size_t j = 0; j < set.parameters_.size(); ++j) set.parameters_[j].start = x[j];
  return set;
}

// `keep` holds positions in parameters_, and `x` has a value for each present parameter. Keeping 0
// and 2 of SOR1, SOR2 and FLOW1 at 0.2, 0.3 and 0.5 leaves SOR1 and FLOW1 free from 0.2 and 0.5.
ParameterSet ParameterSet::subset(const std::vector<std::size_t>& keep,
                                  const std::vector<double>& x) const {
  ParameterSet set = *this;
  set.parameters_.clear();
  for (std::size_t j = 0; j < parameters_.size(); ++j) {
    if (std::find(keep.begin(), keep.end(), j) != keep.end()) {
      set.parameters_.push_back(parameters_[j]);
      set.parameters_.back().start = x[j];
    } else {
      // Held rather than dropped: apply() would otherwise fall back to the base deck's value. SOR2
      // in the example stays at 0.3, and a held flow still counts in the balance.
      set.held_.emplace_back(parameters_[j], x[j]);
    }
  }
  return set;
}

// Starts and bounds stay as they were, including flow bounds worked out from the old total. Layer
// numbers keep their meaning, so the new base needs the same layers.
ParameterSet ParameterSet::with_base(const DeckValues& base) const {
  ParameterSet moved = *this;
  moved.base_ = base;
  moved.total_flow_ = 0;
  for (const LayerInputs& layer : base.layers) moved.total_flow_ += layer.FFLOW;
  return moved;
}

// `deck` is changed in place and `base` supplies the proportions. A flow takes FPROD along: from a
// base FFLOW of 0.4 and FPROD of 0.2, a value of 0.6 gives an FPROD of 0.3.
void set_value(const FreeParameter& p, float value, const DeckValues& base, DeckValues& deck) {
  if (is_response_kind(p.kind)) return;
  if (p.kind == ParameterKind::kDispersivity) {
    set_field_dispersivity(deck, p.layer, value);
    return;
  }
  if (p.kind == ParameterKind::kDrift) {
    set_field_drift(deck, value);
    return;
  }
  for (std::size_t i = 0; i < deck.layers.size(); ++i) {
    if (p.layer != 0 && p.layer != static_cast<int>(i) + 1) continue;
    LayerInputs& layer = deck.layers[i];
    if (p.kind != ParameterKind::kFlow) {
      field(layer, p.kind) = value;
      continue;
    }
    // The ratio comes from the base deck because FFLOW in `deck` is overwritten on the next line.
    const LayerInputs& was = base.layers[i];
    layer.FFLOW = value;
    layer.FPROD = static_cast<float>(static_cast<double>(was.FPROD) * value / was.FFLOW);
  }
}

// Keeps the total flow of the base deck. If the base flows are 0.5, 0.3 and 0.2 and the first is
// now 0.6, the last gets 0.1 and its FPROD is halved too. The other layers must be set before this
// call.
void balance_last_flow(const DeckValues& base, DeckValues& deck) {
  double total = 0;
  double others = 0;
  for (std::size_t i = 0; i < base.layers.size(); ++i) {
    total += base.layers[i].FFLOW;
    if (i + 1 < base.layers.size()) others += deck.layers[i].FFLOW;
  }
  const double rest = total - others;
  // Each free flow may by default go up to the total, so two of them can together exceed it.
  // FitProblem::run() turns this error into a failed point.
  if (!(rest > 0)) {
    throw Error("the flow fractions " + significant_text(others, 6) +
                " leave nothing for the last layer (the total is " + significant_text(total, 6) +
                ")");
  }
  const LayerInputs& was = base.layers.back();
  LayerInputs& last = deck.layers.back();
  last.FFLOW = static_cast<float>(rest);
  last.FPROD = static_cast<float>(static_cast<double>(was.FPROD) * rest / was.FFLOW);
}

}  // namespace swctt
