/*
 * Tests and prints value ranges, and finds deck quantities by name through one linear search
 * shared by both tables.
 */
#include "state/deck_quantities.h"

#include <algorithm>
#include <charconv>

namespace swctt {

namespace {

std::string number_text(double value) {
  // The shortest text that reads back as the same double takes at most 24 characters, so the
  // buffer cannot run out and the error code needs no check.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

template <class Table>
auto find_in(const Table& table, std::string_view name) -> decltype(&table[0]) {
  // The match is exact, case included. The result points into a constant table and stays valid for
  // the whole run.
  const auto found = std::find_if(table.begin(), table.end(),
                                  [&](const auto& quantity) { return quantity.name == name; });
  return found == table.end() ? nullptr : &*found;
}

}  // namespace

bool ValueRange::contains(double value) const {
  // For (0, 1], 0 fails as 0 <= 0 and 1 passes as 1 > 1 is false. NaN passes both bound tests,
  // since its comparisons are false.
  if (has_low && (low_included ? value < low : value <= low)) return false;
  if (has_high && (high_included ? value > high : value >= high)) return false;
  return !(value != value);  // NaN means nothing
}

std::string ValueRange::text() const {
  if (!has_low && !has_high) return "any";
  std::string text;
  text.reserve(48);
  if (has_low && has_high) {
    text += low_included ? '[' : '(';
    text += number_text(low);
    text += ", ";
    text += number_text(high);
    text += high_included ? ']' : ')';
  } else if (has_low) {
    text += low_included ? ">= " : "> ";
    text += number_text(low);
  } else {
    text += high_included ? "<= " : "< ";
    text += number_text(high);
  }
  return text;
}

const DataSetQuantity* find_data_set_quantity(std::string_view name) {
  return find_in(kDataSetQuantities, name);
}

const LayerQuantity* find_layer_quantity(std::string_view name) {
  return find_in(kLayerQuantities, name);
}

}  // namespace swctt
