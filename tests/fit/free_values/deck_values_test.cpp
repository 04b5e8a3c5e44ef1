/*
 * Checks that the deck text written from a DeckValues can be read by the program's own DeckReader
 * without losing a bit, and that its layout is exactly as expected. Both tests start from the same
 * two-layer deck, write it with deck_text and pass the text to read_back, which gathers the layers
 * while the data set's values stay in the RunState.
 */
#include "fit/free_values/deck_values.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <sstream>

#include "input/deck_reader.h"
#include "state/run_state.h"

namespace swctt {
namespace {

DeckValues two_layers() {
  DeckValues deck;
  // In the order of the written records: RW QITOT QPTOT DT, TINJ TFLOW TSOAK TPROD, PARTK CINJ,
  // NPRINT MORE.
  deck.data_set = DataSetInputs{0.25f, 500, 500, 0.01f, 0.5f, 1, 5, 3, 4, 100, 10, 2};
  deck.layers.push_back(LayerInputs{1, 10, 0.25f, 0.5f, 0.2f, 0.1f, 0.6f, 0.6f, 0});
  deck.layers.push_back(LayerInputs{2, 8, 0.2f, 0.5f, 0.3f, 0.1f, 0.4f, 0.4f, 1});
  return deck;
}

// Compares the stored patterns, which is stricter than ==: 0 and -0 would count as different.
bool same_bits(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// Reads the deck text back with the program's own deck reader.
void read_back(const std::string& text, RunState& s, std::vector<LayerInputs>& layers) {
  std::istringstream in(text);
  DeckReader reader(in, "written");
  // The data set's records come before the layers' in the text, so they must be read first. The
  // layer loop then ends only at LAST = 1.
  reader.read_data_set(s);
  do {
    reader.read_layer(s);
    layers.push_back(
        LayerInputs{s.LAYER, s.H, s.POR, s.XLMIX, s.SOR, s.RATEK, s.FFLOW, s.FPROD, s.LAST});
  } while (s.LAST != 1);
}

TEST(DeckText, EveryRealReadsBackBitForBit) {
  // Reals whose shortest text is long, tiny, huge, subnormal or negative: the
  // deck reader must get exactly these floats back.
  const float awkward[] = {0.1f,
                           1.0f / 3,
                           0.24962315f,
                           1e-7f,
                           std::numeric_limits<float>::denorm_min(),
                           std::numeric_limits<float>::max(),
                           -2.5e-3f,
                           16777217.0f};
  // 16777217 is 2^24 + 1, which a float cannot hold, so that entry is really 16777216.
  for (const float value : awkward) {
    SCOPED_TRACE(value);
    DeckValues deck = two_layers();
    // The value goes into the second layer, the first layer and the data set, so three different
    // records are tried.
    deck.layers[1].SOR = value;
    deck.layers[0].RATEK = value;
    deck.data_set.DT = value;
    RunState s{};
    std::vector<LayerInputs> layers;
    read_back(deck_text(deck), s, layers);
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_TRUE(same_bits(layers[1].SOR, value));
    EXPECT_TRUE(same_bits(layers[0].RATEK, value));
    EXPECT_TRUE(same_bits(s.DT, value));
  }
}

TEST(DeckText, OneLinePerRecordWithRemarks) {
  // Remarks go by layer index: the empty one adds nothing to layer 1, and the other ends the first
  // line of layer 2's records.
  const std::string text = deck_text(two_layers(), {"", "fitted: SOR"});
  const std::string expected =
      "0.25 500 500 0.01                          RW QITOT QPTOT DT\n"
      "0.5 1 5 3                                  TINJ TFLOW TSOAK TPROD\n"
      "4 100                                      PARTK CINJ\n"
      "10 2                                       NPRINT MORE\n"
      "1 10 0.25 0.5 0.2 0.1                      LAYER H POR XLMIX SOR RATEK\n"
      "0.6 0.6 0                                  FFLOW FPROD LAST\n"
      "2 8 0.2 0.5 0.3 0.1                        LAYER H POR XLMIX SOR RATEK   fitted: SOR\n"
      "0.4 0.4 1                                  FFLOW FPROD LAST\n";
  EXPECT_EQ(text, expected);
  RunState s{};
  std::vector<LayerInputs> layers;
  read_back(text, s, layers);
  EXPECT_EQ(s.NPRINT, 10);
  EXPECT_EQ(s.MORE, 2);
  EXPECT_EQ(layers[1].LAYER, 2);
  EXPECT_EQ(layers[0].LAST, 0);
}

}  // namespace
}  // namespace swctt
