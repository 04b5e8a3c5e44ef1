#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "state/inputs.h"
#include "state/run_state.h"

namespace swctt {

/// The values a quantity can mean: an interval whose ends may be open,
/// closed or absent.
struct ValueRange {
  double low = 0, high = 0;
  bool has_low = false, has_high = false;
  bool low_included = false, high_included = false;

  bool contains(double value) const;
  /// The range as a message shows it: "> 0", "[0, 1)", "any".
  std::string text() const;
};

/// A range with only a lower end, included (>=) or not (>).
constexpr ValueRange at_least(double low) { return {low, 0, true, false, true, false}; }
constexpr ValueRange above(double low) { return {low, 0, true, false, false, false}; }
/// A range from `low` to `high`, each end included or not.
constexpr ValueRange between(double low, bool low_included, double high, bool high_included) {
  return {low, high, true, true, low_included, high_included};
}
inline constexpr ValueRange kAnyValue{};

/// One value of a deck record: its name, where it stands, where it goes in
/// the run state and in the inputs of a data set or layer, its unit, the
/// values it can physically mean (the deck reader does not refuse others:
/// the simulator takes what it is given), and what it is.
template <class Inputs>
struct DeckQuantity {
  std::string_view name;
  int record;  ///< 1..4 of a data set, 1..2 of a layer
  std::variant<float RunState::*, std::int32_t RunState::*> in_state;
  std::variant<float Inputs::*, std::int32_t Inputs::*> in_inputs;
  std::string_view unit;  ///< empty for a pure number or a count
  ValueRange range;
  std::string_view meaning;

  bool is_count() const { return std::holds_alternative<std::int32_t RunState::*>(in_state); }
};

using DataSetQuantity = DeckQuantity<DataSetInputs>;
using LayerQuantity = DeckQuantity<LayerInputs>;

// clang-format off
/// The values of deck records 1 to 4, in deck order.
inline constexpr std::array<DataSetQuantity, 12> kDataSetQuantities{{
    {"RW", 1, &RunState::RW, &DataSetInputs::RW, "ft", above(0), "well radius"},
    {"QITOT", 1, &RunState::QITOT, &DataSetInputs::QITOT, "bbl/day", above(0), "injection rate"},
    {"QPTOT", 1, &RunState::QPTOT, &DataSetInputs::QPTOT, "bbl/day", above(0), "production rate"},
    {"DT", 1, &RunState::DT, &DataSetInputs::DT, "days", above(0), "time step"},
    {"TINJ", 2, &RunState::TINJ, &DataSetInputs::TINJ, "days", at_least(0), "slug time"},
    {"TFLOW", 2, &RunState::TFLOW, &DataSetInputs::TFLOW, "days", above(0), "injection time"},
    {"TSOAK", 2, &RunState::TSOAK, &DataSetInputs::TSOAK, "days", at_least(0), "shut-in time"},
    {"TPROD", 2, &RunState::TPROD, &DataSetInputs::TPROD, "days", above(0), "production time"},
    {"PARTK", 3, &RunState::PARTK, &DataSetInputs::PARTK, "oil/water", at_least(0), "partition coefficient of A"},
    {"CINJ", 3, &RunState::CINJ, &DataSetInputs::CINJ, "", above(0), "injected concentration of A, in the unit of every concentration"},
    {"NPRINT", 4, &RunState::NPRINT, &DataSetInputs::NPRINT, "steps", kAnyValue, "print interval"},
    {"MORE", 4, &RunState::MORE, &DataSetInputs::MORE, "", kAnyValue, "1 or more: another data set follows"},
}};

/// The values of layer records 1 and 2, in deck order.
inline constexpr std::array<LayerQuantity, 9> kLayerQuantities{{
    {"LAYER", 1, &RunState::LAYER, &LayerInputs::LAYER, "", kAnyValue, "layer number (1 starts the span of the data set's results afresh)"},
    {"H", 1, &RunState::H, &LayerInputs::H, "ft", above(0), "thickness"},
    {"POR", 1, &RunState::POR, &LayerInputs::POR, "", between(0, false, 1, true), "porosity"},
    {"XLMIX", 1, &RunState::XLMIX, &LayerInputs::XLMIX, "ft", above(0), "mixing length"},
    {"SOR", 1, &RunState::SOR, &LayerInputs::SOR, "", between(0, true, 1, false), "residual oil saturation"},
    {"RATEK", 1, &RunState::RATEK, &LayerInputs::RATEK, "1/day", at_least(0), "hydrolysis rate"},
    {"FFLOW", 2, &RunState::FFLOW, &LayerInputs::FFLOW, "", between(0, true, 1, true), "share of the injection"},
    {"FPROD", 2, &RunState::FPROD, &LayerInputs::FPROD, "", between(0, true, 1, true), "share of the production"},
    {"LAST", 2, &RunState::LAST, &LayerInputs::LAST, "", kAnyValue, "1: last layer"},
}};
// clang-format on

/// Calls `f(value)` with a reference to the quantity's value in `object`
/// (the run state or the inputs): a float& for a real, an int32_t& for a
/// count.
template <class Member, class Object, class F>
void visit_member(const Member& member, Object& object, F&& f) {
  std::visit([&](auto pointer) { f(object.*pointer); }, member);
}

/// The quantity of a data set or a layer named `name`, or null.
const DataSetQuantity* find_data_set_quantity(std::string_view name);
const LayerQuantity* find_layer_quantity(std::string_view name);

}  // namespace swctt
