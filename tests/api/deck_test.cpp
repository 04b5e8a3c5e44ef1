// A whole deck read as values and written back as text: the data sets and
// layers the program reads, and a written deck that the program runs exactly
// as the deck it came from.
#include "api/deck.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/bounded_run.h"
#include "state/error.h"
#include "support/run_program.h"

namespace swctt {
namespace {

Deck read_text(const std::string& text) {
  std::istringstream in(text);
  return read_deck(in, "deck.dat");
}

// One data set of one layer: 300 production steps, or 2000 (refused) with
// the given TPROD.
std::string data_set(const std::string& tprod, int more, const std::string& layers) {
  std::string text = "0.25 500. 500. 0.01\n0.5 1.0 5.0 ";
  text.append(tprod).append("\n4.0 100.0\n10 ").append(std::to_string(more)).append("\n");
  return text.append(layers);
}

const char* const kOneLayer = "1 10.0 0.25 0.5 0.2 0.1\n1.0 1.0 1\n";
const char* const kTwoLayers =
    "1 10.0 0.25 0.5 0.2 0.1\n0.6 0.6 0\n2 8.0 0.2 0.5 0.25 0.1\n0.4 0.4 1\n";

struct GroupingCase {
  const char* what;
  std::string text;
  std::vector<std::size_t> layers;  ///< per data set, worked out from the reading rules
};

class Grouping : public ::testing::TestWithParam<GroupingCase> {};

// The data sets and layers are those the run reads: data sets while MORE >=
// 1, layers until LAST = 1, and a refused data set ends after its first
// layer.
TEST_P(Grouping, DataSetsAndLayersAreThoseTheRunReads) {
  const Deck deck = read_text(GetParam().text);
  std::vector<std::size_t> layers;
  for (const DeckValues& d : deck.data_sets) layers.push_back(d.layers.size());
  EXPECT_EQ(layers, GetParam().layers);
}

// Run by the program, the written deck gives the report of the deck it was
// read from, byte for byte.
TEST_P(Grouping, WrittenDeckRunsAsTheOriginal) {
  const std::string original = GetParam().text;
  const fuzz::BoundedRun from_original = fuzz::run_bounded(original);
  const fuzz::BoundedRun from_written = fuzz::run_bounded(deck_text(read_text(original)));
  EXPECT_EQ(from_written.outcome, from_original.outcome);
  EXPECT_EQ(from_written.message, from_original.message);
  EXPECT_EQ(from_written.report, from_original.report);
}

INSTANTIATE_TEST_SUITE_P(
    Decks, Grouping,
    ::testing::Values(
        GroupingCase{"two layers", data_set("3.0", 0, kTwoLayers), {2}},
        GroupingCase{"two data sets",
                     data_set("3.0", 1, kOneLayer) + data_set("3.0", 0, kTwoLayers),
                     {1, 2}},
        // TPROD / DT = 2000: the second layer's records are never read.
        GroupingCase{"refused, last", data_set("20.0", 0, kTwoLayers), {1}},
        GroupingCase{"refused, then another",
                     data_set("20.0", 2, kOneLayer) + data_set("3.0", 0, kOneLayer),
                     {1, 1}},
        // MORE = 7 and LAST = 3 are not 1: only >= 1 and == 1 count.
        GroupingCase{
            "MORE 7, LAST 3",
            data_set("3.0", 7,
                     "1 10 0.25 0.5 0.2 0.1\n0.5 0.5 3\n2 8 0.2 0.5 0.25 0.1\n0.5 0.5 1\n") +
                data_set("3.0", -1, kOneLayer),
            {2, 1}}),
    [](const ::testing::TestParamInfo<GroupingCase>& param_info) {
      std::string name;
      for (const char c : std::string(param_info.param.what))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// Null values keep what the deck gave before, across records, layers and
// data sets; repeat counts, '/' and D exponents read as the program reads them.
TEST(ReadDeck, ValuesAsTheReaderGivesThem) {
  const std::string text =
      "0.25 2*500. 0.01\n"  // QITOT = QPTOT = 500
      "0.5 1.0 5.0 3.0\n"
      "4.0 1D2\n"  // CINJ = 100
      "10 1\n"
      "1 10.0 0.25 0.5 2.5D-1 0.1\n"
      "0.6 0.6 0\n"
      "2,8.0,,,0.3/\n"  // POR, XLMIX and RATEK from layer 1
      "0.4 0.4 1\n"
      ",400,,0.02\n"  // data set 2: RW and QPTOT from data set 1
      "/\n"           // TINJ .. TPROD as before
      "2*\n"          // PARTK, CINJ as before
      "10 0\n"
      "1/\n"  // H .. RATEK from the last layer read
      "1 1 1\n";
  const Deck deck = read_text(text);
  ASSERT_EQ(deck.data_sets.size(), 2u);
  const DeckValues& first = deck.data_sets[0];
  EXPECT_EQ(first.data_set.QITOT, 500.0f);
  EXPECT_EQ(first.data_set.QPTOT, 500.0f);
  EXPECT_EQ(first.data_set.CINJ, 100.0f);
  ASSERT_EQ(first.layers.size(), 2u);
  EXPECT_EQ(first.layers[0].SOR, 0.25f);
  EXPECT_EQ(first.layers[1].POR, 0.25f);
  EXPECT_EQ(first.layers[1].XLMIX, 0.5f);
  EXPECT_EQ(first.layers[1].SOR, 0.3f);
  EXPECT_EQ(first.layers[1].RATEK, 0.1f);
  const DeckValues& second = deck.data_sets[1];
  EXPECT_EQ(second.data_set.RW, 0.25f);
  EXPECT_EQ(second.data_set.QITOT, 400.0f);
  EXPECT_EQ(second.data_set.QPTOT, 500.0f);
  EXPECT_EQ(second.data_set.DT, 0.02f);
  EXPECT_EQ(second.data_set.TPROD, 3.0f);
  EXPECT_EQ(second.data_set.PARTK, 4.0f);
  ASSERT_EQ(second.layers.size(), 1u);
  EXPECT_EQ(second.layers[0].H, 8.0f);
  EXPECT_EQ(second.layers[0].SOR, 0.3f);
  EXPECT_EQ(second.layers[0].LAST, 1);

  const fuzz::BoundedRun original = fuzz::run_bounded(text);
  ASSERT_EQ(original.outcome, fuzz::Outcome::kComplete) << original.message;
  EXPECT_EQ(fuzz::run_bounded(deck_text(deck)).report, original.report);
}

TEST(ReadDeck, FailuresCarryTheReadersMessage) {
  try {
    read_text(data_set("3.0", 0, "1 10.0 0.25 0.5 x 0.1\n1 1 1\n"));
    FAIL() << "no failure";
  } catch (const Error& error) {
    EXPECT_EQ(std::string(error.what()).rfind("deck 'deck.dat' line 5: ", 0), 0u) << error.what();
  }
  try {
    read_deck_file("no/such/deck.dat");
    FAIL() << "no failure";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(),
                 "deck 'no/such/deck.dat' cannot be opened: No such file or directory");
  }
}

// Every kept fuzz input that reads as a deck, written back and run again,
// ends as the input does, with the same report; one that does not read never
// runs to completion, and a reading failure the run reaches is the same.
TEST(ReadDeck, KeptFuzzInputsRunAsTheirWrittenDecks) {
  int written = 0;
  for (const char* folder : {"fuzz/corpus", "tests/fuzz/regressions"}) {
    for (const auto& entry : std::filesystem::directory_iterator(test::source_file(folder))) {
      if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
      SCOPED_TRACE(entry.path().string());
      const std::string text = test::read_file(entry.path());
      const fuzz::BoundedRun original = fuzz::run_bounded(text);
      std::string written_text;
      try {
        std::istringstream in(text);
        written_text = deck_text(read_deck(in, "fuzz.dat"));
      } catch (const Error& error) {
        EXPECT_NE(original.outcome, fuzz::Outcome::kComplete);
        if (original.outcome == fuzz::Outcome::kFailed && original.message.rfind("deck ", 0) == 0) {
          EXPECT_EQ(original.message, error.what());
        }
        continue;
      }
      ++written;
      const fuzz::BoundedRun again = fuzz::run_bounded(written_text);
      EXPECT_EQ(again.outcome, original.outcome);
      EXPECT_EQ(again.message, original.message);
      EXPECT_EQ(again.report, original.report);
    }
  }
  // Most kept inputs fail somewhere; some dozens read as whole decks.
  EXPECT_GE(written, 50);
}

struct UnwritableCase {
  const char* what;
  Deck deck;
  const char* failure;  ///< what the message says is wrong
};

Deck two_layer_deck() {
  std::istringstream in(data_set("3.0", 0, kTwoLayers));
  return read_deck(in, "d");
}

std::vector<UnwritableCase> unwritable_cases() {
  std::vector<UnwritableCase> cases;
  cases.push_back({"no data set", Deck{"d", {}}, "it has no data set"});
  Deck no_layer = two_layer_deck();
  no_layer.data_sets[0].layers.clear();
  cases.push_back({"no layer", no_layer, "its text does not read back"});
  Deck more = two_layer_deck();
  more.data_sets.push_back(more.data_sets[0]);  // the first still says MORE 0
  cases.push_back({"MORE 0 before another", more, "its text reads back as 1 data set, not 2"});
  Deck last = two_layer_deck();
  last.data_sets[0].layers[0].LAST = 1;
  cases.push_back({"LAST 1 on the first layer", last, "data set 1 reads back with 1 layer, not 2"});
  Deck refused = two_layer_deck();
  refused.data_sets[0].data_set.TPROD = 20;
  // 20 / DT = 2000 steps against tables of 1000: the storage is the reason.
  cases.push_back({"refused with two layers", refused,
                   "data set 1 has 2 layers, but TPROD = 20 days over DT = 0.01 exceeds the 1000 "
                   "steps of the step tables: the run refuses such a data set"});
  Deck infinite = two_layer_deck();
  infinite.data_sets[0].layers[1].SOR = std::numeric_limits<float>::infinity();
  cases.push_back({"an infinite value", infinite, "its text does not read back: deck 'd"});
  return cases;
}

TEST(DeckText, RefusesWhatWouldReadBackOtherwise) {
  for (const UnwritableCase& c : unwritable_cases()) {
    SCOPED_TRACE(c.what);
    try {
      deck_text(c.deck);
      ADD_FAILURE() << "written";
    } catch (const Error& error) {
      const std::string message = error.what();
      EXPECT_EQ(message.rfind("deck 'd' cannot be written as it stands: ", 0), 0u) << message;
      EXPECT_NE(message.find(c.failure), std::string::npos) << message;
    }
  }
}

}  // namespace
}  // namespace swctt
