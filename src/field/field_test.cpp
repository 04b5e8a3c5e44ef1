/*
 * Attaches a field test to a deck, and reads or changes the dispersivity and drift held in it. A
 * deck reaches its test through a shared pointer, so the setters copy the test, change the copy
 * and then point the deck at it; another deck that shares the old test keeps its values.
 */
#include "field/field_test.h"

#include "state/error.h"

namespace swctt {

DeckValues with_schedule(const DeckValues& deck, const Schedule& schedule) {
  DeckValues d = deck;
  auto test = std::make_shared<FieldTest>();
  test->schedule = schedule;
  d.field = std::move(test);
  return d;
}

FieldSettings field_settings(const DeckValues& deck) {
  FieldSettings settings = deck.field ? deck.field->settings : FieldSettings{};
  if (settings.production_step == 0) settings.production_step = deck.data_set.DT;
  return settings;
}

double field_dispersivity(const DeckValues& deck, int layer) {
  if (!deck.field) throw Error("the dispersivity is the field model's: give a schedule");
  // Layers count from 1 here, so layer 0 wraps to a huge index and at() throws std::out_of_range.
  const auto index = static_cast<std::size_t>(layer - 1);
  return layer_dispersivity(deck.field->schedule, index, deck.layers.size(),
                            deck.layers.at(index).XLMIX);
}

void set_field_dispersivity(DeckValues& deck, int layer, double value) {
  if (!deck.field) throw Error("the dispersivity is the field model's: give a schedule");
  auto test = std::make_shared<FieldTest>(*deck.field);
  std::vector<double> each;
  // The list is written out in full, one value per layer: with three layers at a common 0.5,
  // setting layer 2 to 0.8 stores 0.5, 0.8, 0.5. The unchanged layers are read from the old test,
  // which stays in place until the swap below.
  for (std::size_t i = 0; i < deck.layers.size(); ++i) {
    each.push_back(layer == 0 || layer == static_cast<int>(i) + 1
                       ? value
                       : field_dispersivity(deck, static_cast<int>(i) + 1));
  }
  test->schedule.dispersivity = each;
  deck.field = std::move(test);
}

namespace {

// The shut-in periods of the schedule of `deck`'s field test.
std::vector<std::size_t> shut_ins(const DeckValues& deck) {
  if (!deck.field) throw Error("the drift is the field model's: give a schedule");
  std::vector<std::size_t> periods;
  const Schedule& s = deck.field->schedule;
  for (std::size_t i = 0; i < s.periods.size(); ++i) {
    if (s.periods[i].rate == 0) periods.push_back(i);
  }
  if (periods.empty()) {
    throw Error("the drift is the shut-in's: schedule " + s.name + " has no shut-in period");
  }
  return periods;
}

}  // namespace

double field_drift(const DeckValues& deck) {
  return deck.field->schedule.periods[shut_ins(deck).front()].drift;
}

void set_field_drift(DeckValues& deck, double value) {
  const std::vector<std::size_t> periods = shut_ins(deck);
  auto test = std::make_shared<FieldTest>(*deck.field);
  for (const std::size_t i : periods) test->schedule.periods[i].drift = value;
  test->schedule.has_drift = true;
  deck.field = std::move(test);
}

}  // namespace swctt
