/*
 * Checks the requested uncertain inputs against the base deck and the free values, then draws
 * values for them, writes them into decks and gives their prior densities.
 * resolve_uncertain_values has to come first: the later functions rely on the names, layers and
 * ranges it stored and do not check them again. Layer 0 stands for the data set's value or for
 * every layer's. DRIFT is resolved and written on a path of its own, because it belongs to the
 * field schedule and is not looked up among the deck's quantities.
 */
#include "fit/uncertainty/uncertain_inputs.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>

#include "field/field_test.h"
#include "state/error.h"

namespace swctt {

const char* const kUncertainNames = "PARTK, CINJ, H, POR, FFLOW, DRIFT";

namespace {

// The status of errors that reject a request; running out of redraws is thrown without it.
constexpr int kUsage = 2;
constexpr int kMostRedraws = 1000;

[[noreturn]] void refuse(const std::string& what, const std::string& why) {
  throw Error("--uncertain: '" + what + "': " + why, kUsage);
}

// These two lists decide what may be uncertain. A name the deck's tables know is still refused
// unless it is in one of them.
bool is_data_set_value(const std::string& name) { return name == "PARTK" || name == "CINJ"; }
bool is_layer_value(const std::string& name) {
  return name == "H" || name == "POR" || name == "FFLOW";
}

// The deck's value `deck_name` of layer `layer` (from 1), or of the data set.
float deck_value(const DeckValues& deck, const std::string& deck_name, int layer) {
  float value = 0;
  const auto take = [&](const auto& v) { value = static_cast<float>(v); };
  // The name must be in one of the two tables, as the second lookup is used without a test. Layer
  // 0 reads the first layer, which stands for all of them once their values have been found equal.
  if (const DataSetQuantity* q = find_data_set_quantity(deck_name)) {
    visit_member(q->in_inputs, deck.data_set, take);
  } else {
    const LayerInputs& inputs = deck.layers[static_cast<std::size_t>(std::max(layer, 1) - 1)];
    visit_member(find_layer_quantity(deck_name)->in_inputs, inputs, take);
  }
  return value;
}

// Splits "POR2" into "POR" and 2; "PARTK" gives 0. -1 for digits that are
// not a layer number.
std::pair<std::string, int> split_layer(const std::string& name) {
  const std::size_t digits = name.find_first_of("0123456789");
  if (digits == std::string::npos) return {name, 0};
  int layer = -1;
  const char* end = name.data() + name.size();
  const auto [stop, error] = std::from_chars(name.data() + digits, end, layer);
  // The number must run to the end of the name: "POR2X", "POR0" and a number too large for an int
  // all give -1.
  if (error != std::errc() || stop != end || layer < 1) layer = -1;
  return {name.substr(0, digits), layer};
}

// The field model's drift in the shut-in, ft/day, known to a distribution.
UncertainValue resolve_drift(const UncertainInput& given, const DeckValues& base,
                             const ParameterSet& free) {
  if (!base.field) refuse(given.name, "the drift is the field model's: give a schedule");
  for (const FreeParameter& p : free.parameters()) {
    if (p.kind == ParameterKind::kDrift)
      refuse(given.name, "the drift is fitted ('DRIFT' is free)");
  }
  constexpr ValueRange kDriftRange = at_least(0);
  const InputDistribution& d = given.distribution;
  // A drift of 0 is in range, so a normal with mean 0 passes, although about half of its draws
  // will have to be drawn again.
  const bool inside = d.shape() == InputDistribution::Shape::kUniform
                          ? kDriftRange.contains(d.low()) && kDriftRange.contains(d.high())
                          : kDriftRange.contains(d.mean());
  if (!inside) refuse(given.name + "=" + d.text(), range_text("DRIFT", kDriftRange));
  // Layer 0, because the drift belongs to no layer.
  return {given.name, "DRIFT", 0, d, kDriftRange, field_drift(base)};
}

// Turns one request into an UncertainValue or refuses it. The order of the checks matters: reading
// the deck's value needs a known name and a layer the deck has, so both are settled before the
// first call of deck_value.
UncertainValue resolve(const UncertainInput& given, const DeckValues& base,
                       const ParameterSet& free) {
  if (given.name == "DRIFT") return resolve_drift(given, base, free);
  const int layers = static_cast<int>(base.layers.size());
  const auto [deck_name, layer] = split_layer(given.name);
  // The -1 that split_layer gives for a bad number is refused here, together with names that
  // neither table knows.
  const bool known = layer >= 0 && (find_data_set_quantity(deck_name) != nullptr ||
                                    find_layer_quantity(deck_name) != nullptr);
  if (!known) {
    refuse(given.name, std::string("not a value of the deck (the measured values that can be "
                                   "uncertain are ") +
                           kUncertainNames + ")");
  }
  if (!is_data_set_value(deck_name) && !is_layer_value(deck_name)) {
    refuse(given.name, std::string("cannot be uncertain: only the measured values ") +
                           kUncertainNames + " can (a fitted value is named by --free)");
  }
  if (is_data_set_value(deck_name) && layer != 0) {
    refuse(given.name, deck_name + " is the data set's value, not a layer's");
  }
  // Has to precede deck_value, which uses the layer as an index.
  if (layer > layers) {
    refuse(given.name,
           "the data set has " + std::to_string(layers) + (layers == 1 ? " layer" : " layers"));
  }
  UncertainValue input{given.name, deck_name, layer, given.distribution, kAnyValue, 0};
  // In a deck of three layers FFLOW1 and FFLOW2 can pass, while FFLOW3 and plain FFLOW are
  // refused. In a deck of one layer both FFLOW and FFLOW1 can pass.
  if (deck_name == "FFLOW") {
    if (layers > 1 && layer == 0) {
      refuse(given.name, "name the flow fraction of one layer but the last (FFLOW1, ...)");
    }
    if (layers > 1 && layer == layers) {
      refuse(given.name, "the last layer's flow fraction follows from the others");
    }
    // One free flow fraction rules out every uncertain one, whichever layers they name, since
    // changing one fraction shifts the balance of the rest.
    for (const FreeParameter& p : free.parameters()) {
      if (p.kind == ParameterKind::kFlow) {
        refuse(given.name, "the flow fractions are fitted ('" + p.name + "' is free)");
      }
    }
    // FPROD keeps its proportion to FFLOW, and a base value of 0 gives no proportion to keep.
    if (deck_value(base, deck_name, layer) == 0) {
      refuse(given.name, "the base deck's FFLOW of that layer is 0");
    }
  }
  // A name without a number sets every layer, so there must be one common value to record as the
  // deck's. The comparison is exact.
  if (is_layer_value(deck_name) && layer == 0) {
    for (int n = 2; n <= layers; ++n) {
      if (deck_value(base, deck_name, n) != deck_value(base, deck_name, 1)) {
        std::string why = "the layers' values differ; name one layer's (";
        why += deck_name + "1, ";
        why += deck_name + "2, ...)";
        refuse(given.name, why);
      }
    }
  }
  input.deck_value = deck_value(base, deck_name, layer);
  input.range = is_data_set_value(deck_name) ? find_data_set_quantity(deck_name)->range
                                             : find_layer_quantity(deck_name)->range;
  const InputDistribution& d = input.distribution;
  // Both ends of a uniform range must lie inside, but only the mean of a normal: a mean of 0.3
  // with an SD of 0.5 passes for a quantity bounded below by 0, and its negative draws are
  // repeated later.
  const bool inside = d.shape() == InputDistribution::Shape::kUniform
                          ? input.range.contains(d.low()) && input.range.contains(d.high())
                          : input.range.contains(d.mean());
  if (!inside) {
    refuse(given.name + "=" + d.text(),
           std::string(d.shape() == InputDistribution::Shape::kUniform ? "the range: "
                                                                       : "the mean: ") +
               range_text(deck_name, input.range));
  }
  return input;
}

}  // namespace

std::vector<UncertainValue> resolve_uncertain_values(
    const std::vector<UncertainInput>& given_inputs, const DeckValues& base,
    const ParameterSet& free) {
  std::vector<UncertainValue> inputs;
  for (const UncertainInput& given : given_inputs) {
    UncertainValue input = resolve(given, base, free);
    for (const UncertainValue& other : inputs) {
      // Layer 0 overlaps every layer of the same quantity: POR clashes with POR2, while POR1 and
      // POR2 can stand together.
      const bool same_value = other.deck_name == input.deck_name &&
                              (other.layer == input.layer || other.layer == 0 || input.layer == 0);
      if (same_value) {
        throw Error(
            "--uncertain: '" + other.name + "' and '" + input.name + "' both set the same value",
            kUsage);
      }
    }
    inputs.push_back(std::move(input));
  }
  return inputs;
}

void write_uncertain_value(const UncertainValue& input, double value, const DeckValues& base,
                           DeckValues& deck) {
  const auto real = static_cast<float>(value);
  if (input.deck_name == "DRIFT") {
    // The drift is passed on as the double itself, not as the rounded `real`.
    set_field_drift(deck, value);
    return;
  }
  if (input.deck_name == "FFLOW") {
    FreeParameter flow;
    flow.kind = ParameterKind::kFlow;
    // Resolving lets plain FFLOW through only for a deck of one layer, so 0 can only mean layer 1
    // here.
    flow.layer = input.layer == 0 ? 1 : input.layer;
    set_value(flow, real, base, deck);
    // Comes after the new fraction is stored, because the last layer's share depends on it. With
    // several uncertain fractions the balance is redone after each write.
    if (deck.layers.size() > 1) balance_last_flow(base, deck);
    return;
  }
  // The cast goes to the type of the member visited, so one lambda serves members of different
  // types.
  const auto store = [&](auto& v) { v = static_cast<std::remove_reference_t<decltype(v)>>(real); };
  if (const DataSetQuantity* q = find_data_set_quantity(input.deck_name)) {
    visit_member(q->in_inputs, deck.data_set, store);
    return;
  }
  const LayerQuantity* q = find_layer_quantity(input.deck_name);
  for (std::size_t i = 0; i < deck.layers.size(); ++i) {
    // Input layers count from 1 and the vector from 0; layer 0 writes every layer.
    if (input.layer == 0 || input.layer == static_cast<int>(i) + 1) {
      visit_member(q->in_inputs, deck.layers[i], store);
    }
  }
}

// The changes add up in `deck` while each write still gets the untouched `base` to refer to.
// `values` must be at least as long as `inputs` and in the same order.
DeckValues with_uncertain_values(const DeckValues& base, const std::vector<UncertainValue>& inputs,
                                 const std::vector<double>& values) {
  DeckValues deck = base;
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    write_uncertain_value(inputs[k], values[k], base, deck);
  }
  return deck;
}

// Rejection sampling: a value may use up several draws, so what the same stream gives afterwards
// depends on how many were thrown away.
double draw_uncertain_value(const UncertainValue& input, RandomStream& random) {
  for (int attempt = 0; attempt < kMostRedraws; ++attempt) {
    const double value = input.distribution.draw(random);
    if (input.range.contains(value)) return value;
  }
  throw Error("--uncertain: '" + input.name + "=" + input.distribution.text() +
              "': " + std::to_string(kMostRedraws) + " draws in a row fell outside " +
              range_text(input.deck_name, input.range));
}

// Minus infinity is a density of zero, which rules the value out. The constant left out does not
// depend on `value`, so it cancels when two values of one input are compared.
double log_prior(const UncertainValue& input, double value) {
  if (!input.range.contains(value)) return -std::numeric_limits<double>::infinity();
  return input.distribution.log_density(value);
}

}  // namespace swctt
