// Reading deck records by the free-format rules, from literal deck text.
#include "input/deck_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <sstream>
#include <string>

#include "state/error.h"
#include "state/run_state.h"

namespace swctt {
namespace {

// Values a record's quantities hold before it is read, to see which ones
// the record left alone.
constexpr float kOldA = -11.0f;
constexpr float kOldB = -22.0f;
constexpr float kOldC = -33.0f;

using Three = std::array<float, 3>;

/// Reads one record of three reals (first holding kOldA, kOldB, kOldC), and
/// then a second record of three reals, to show where the next record starts.
struct TwoRecords {
  Three first;
  Three second;
};

TwoRecords read_two_records(const std::string& deck) {
  std::istringstream in(deck);
  DeckReader reader(in, "t.dat");
  TwoRecords r{{kOldA, kOldB, kOldC}, {0, 0, 0}};
  const std::array<DeckSlot, 3> first = {&r.first[0], &r.first[1], &r.first[2]};
  const std::array<DeckSlot, 3> second = {&r.second[0], &r.second[1], &r.second[2]};
  reader.read_record(first);
  reader.read_record(second);
  return r;
}

// The table of examples of the free-format rules: each text is the whole
// first record; the next line "9 8 7" must be read as the second record.
TEST(DeckReader, ReadsTheExampleRecordsOfThreeReals) {
  const struct {
    int line;
    std::string text;
    Three expected;
  } cases[] = {
      {__LINE__, "1 2 3", {1, 2, 3}},
      {__LINE__, "1 ,2 , 3", {1, 2, 3}},
      {__LINE__, "1,,3", {1, kOldB, 3}},
      {__LINE__, "1, ,3", {1, kOldB, 3}},
      {__LINE__, ",2,3", {kOldA, 2, 3}},
      {__LINE__, "3*7", {7, 7, 7}},
      {__LINE__, "2* 3", {kOldA, kOldB, 3}},
      {__LINE__, "1/ 5 6", {1, kOldB, kOldC}},
      {__LINE__, "1 2 3 4 5", {1, 2, 3}},
      {__LINE__, "1 2\n3", {1, 2, 3}},
      // Further cases of the same rules.
      {__LINE__, "1\t2\t\t3", {1, 2, 3}},
      {__LINE__, "1 \t, \t2,3", {1, 2, 3}},    // a comma with blanks and tabs is one separator
      {__LINE__, ",,\n7", {kOldA, kOldB, 7}},  // the third value from the next line
      {__LINE__, ",,,", {kOldA, kOldB, kOldC}},
      {__LINE__, ", , ,", {kOldA, kOldB, kOldC}},
      {__LINE__, "1,\n,3", {1, kOldB, 3}},  // the comma after the line end is a null
      {__LINE__, "1\n,2,3", {1, 2, 3}},     // only a line end between 1 and the comma
      {__LINE__, "2*,3", {kOldA, kOldB, 3}},
      {__LINE__, "2*\n3", {kOldA, kOldB, 3}},
      {__LINE__, "1,2*", {1, kOldB, kOldC}},
      {__LINE__, "1 2*5", {1, 5, 5}},
      {__LINE__, "5*4", {4, 4, 4}},  // cut off at the end of the record
      {__LINE__, "1 1*2 1*3", {1, 2, 3}},
      {__LINE__, "/", {kOldA, kOldB, kOldC}},
      {__LINE__, "1,/", {1, kOldB, kOldC}},
      {__LINE__, "1,2/3", {1, 2, kOldC}},
      {__LINE__, "1 2*/", {1, kOldB, kOldC}},
      {__LINE__, "1\n\n   \n\t\n2\n\n3", {1, 2, 3}},  // lines of blanks are passed over
      {__LINE__, "1\n2\n/", {1, 2, kOldC}},
      {__LINE__, "1 2 3/", {1, 2, 3}},
      {__LINE__, "1 2 3 'remark' (x) 1.2.3 0*0", {1, 2, 3}},  // the rest is never looked at
      {__LINE__, "1 2 3,,,", {1, 2, 3}},
      {__LINE__, "1.5+3 2.5D-1 -1e1", {1500, 0.25f, -10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.text);
    try {
      const TwoRecords r = read_two_records(c.text + "\n9 8 7\n");
      EXPECT_EQ(r.first, c.expected);
      EXPECT_EQ(r.second, (Three{9, 8, 7}));
    } catch (const Error& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

TEST(DeckReader, ReadsCrLfLineEndsAndALastLineWithoutLineEnd) {
  EXPECT_EQ(read_two_records("1 2 3 junk\r\n4\r\n\r\n5,\r\n6").second, (Three{4, 5, 6}));
  EXPECT_EQ(read_two_records("1\r\n2\r\n3\r\n4 5 6\r").second, (Three{4, 5, 6}));
  EXPECT_EQ(read_two_records("1 2 3\n4 5 6").second, (Three{4, 5, 6}));
  EXPECT_EQ(read_two_records("1 2 3\n\n \t\r\n4 5 6").second, (Three{4, 5, 6}));
  EXPECT_EQ(read_two_records("1 2 3\n4 5 6 ").second, (Three{4, 5, 6}));
  EXPECT_EQ(read_two_records("1 2 3\n4 5 6 /").second, (Three{4, 5, 6}));
}

TEST(DeckReader, PassesOverAnyBytesInTheRestOfALine) {
  using namespace std::string_literals;
  const std::string deck = "1 2 3 \0\xff\xfe\r\x01 remark\r\n4 5 6\n"s;
  EXPECT_EQ(read_two_records(deck).second, (Three{4, 5, 6}));
}

TEST(DeckReader, PassesOverAnEnormousRemark) {
  // A remark of 20 million characters, far beyond any buffer of the reader.
  const std::string deck =
      "1 2 3 " + std::string(20'000'000, 'x') + "\n4 5 6\n";  // NOLINT(bugprone-string-constructor)
  EXPECT_EQ(read_two_records(deck).second, (Three{4, 5, 6}));
}

// A deck of one data set with one layer, as the driver reads it.
constexpr const char* kDeck =
    "0.25 500. 500. .1    RW QITOT QPTOT DT\n"
    "1. 2. 1. 4.\n"
    "2. 1.\n"
    "5 0\n"
    "1 10. .2 .5 .2 .3\n"
    ".8 .7 1\n";

TEST(DeckReader, ReadsADataSetAndALayer) {
  std::istringstream in(kDeck);
  DeckReader reader(in, "well7.dat");
  RunState s{};
  reader.read_data_set(s);
  reader.read_layer(s);
  EXPECT_EQ(s.RW, 0.25f);
  EXPECT_EQ(s.QITOT, 500.0f);
  EXPECT_EQ(s.QPTOT, 500.0f);
  EXPECT_EQ(s.DT, 0.1f);
  EXPECT_EQ(s.TINJ, 1.0f);
  EXPECT_EQ(s.TFLOW, 2.0f);
  EXPECT_EQ(s.TSOAK, 1.0f);
  EXPECT_EQ(s.TPROD, 4.0f);
  EXPECT_EQ(s.PARTK, 2.0f);
  EXPECT_EQ(s.CINJ, 1.0f);
  EXPECT_EQ(s.NPRINT, 5);
  EXPECT_EQ(s.MORE, 0);
  EXPECT_EQ(s.LAYER, 1);
  EXPECT_EQ(s.H, 10.0f);
  EXPECT_EQ(s.POR, 0.2f);
  EXPECT_EQ(s.XLMIX, 0.5f);
  EXPECT_EQ(s.SOR, 0.2f);
  EXPECT_EQ(s.RATEK, 0.3f);
  EXPECT_EQ(s.FFLOW, 0.8f);
  EXPECT_EQ(s.FPROD, 0.7f);
  EXPECT_EQ(s.LAST, 1);
}

/// The data-set parameters after reading deck records 1 to 4 from `deck`.
RunState data_set_of(const std::string& deck) {
  std::istringstream in(deck);
  DeckReader reader(in, "d");
  RunState s{};
  reader.read_data_set(s);
  return s;
}

TEST(DeckReader, ReadsRecordOneOnOneLineWithCommasOrOnFourLines) {
  for (const char* record1 : {"0.25, 500. 500.,1\n", "0.25\n500.\n500.\n1\n"}) {
    SCOPED_TRACE(record1);
    const RunState s = data_set_of(std::string(record1) + "1 2 1 4\n2 1\n5 0\n");
    EXPECT_EQ(s.RW, 0.25f);
    EXPECT_EQ(s.QITOT, 500.0f);
    EXPECT_EQ(s.QPTOT, 500.0f);
    EXPECT_EQ(s.DT, 1.0f);
    EXPECT_EQ(s.TINJ, 1.0f);  // record 2 starts on the line after DT
    EXPECT_EQ(s.MORE, 0);
  }
}

// A repeat that runs past the end of a record does not carry over, and the
// rest of its line is passed over.
TEST(DeckReader, RepeatsAreCutOffAtTheEndOfTheRecord) {
  RunState s = data_set_of("1 1 1 1\n1 1 1 1\n2*0.5 100 PARTK CINJ\n5 1\n");
  EXPECT_EQ(s.PARTK, 0.5f);
  EXPECT_EQ(s.CINJ, 0.5f);
  EXPECT_EQ(s.NPRINT, 5);
  EXPECT_EQ(s.MORE, 1);

  s = data_set_of("1 1 1 1\n1 1 1 1\n1 9*2\n5 0\n");
  EXPECT_EQ(s.CINJ, 2.0f);
  EXPECT_EQ(s.NPRINT, 5);
  EXPECT_EQ(s.MORE, 0);

  // Across a real and a count: the repeated value is read by each type.
  std::istringstream layer("1 10 .2 .5 .2 .3\n.8 2*1\n");
  DeckReader layer_reader(layer, "d");
  layer_reader.read_layer(s);
  EXPECT_EQ(s.FPROD, 1.0f);
  EXPECT_EQ(s.LAST, 1);
}

// Null values keep what the quantity held before: from the previous data set
// or layer, or 0 at program start.
TEST(DeckReader, NullValuesKeepTheValuesOfTheRecordsBefore) {
  std::istringstream in(std::string(kDeck) +
                        ",600,,\n"   // data set 2, record 1: RW, QPTOT null; QITOT 600
                        ",\n"        // DT null: only a line end since the last comma
                        "4*\n"       // record 2 all null
                        "/\n"        // record 3 all kept
                        ",3\n"       // NPRINT kept
                        "2,,,3*\n"   // layer record 1: only LAYER given
                        ".9,,,\n");  // layer record 2: FPROD, LAST kept
  DeckReader reader(in, "d");
  RunState s{};
  reader.read_data_set(s);
  reader.read_layer(s);
  reader.read_data_set(s);
  reader.read_layer(s);
  EXPECT_EQ(s.RW, 0.25f);
  EXPECT_EQ(s.QITOT, 600.0f);
  EXPECT_EQ(s.QPTOT, 500.0f);
  EXPECT_EQ(s.DT, 0.1f);
  EXPECT_EQ(s.TPROD, 4.0f);
  EXPECT_EQ(s.PARTK, 2.0f);
  EXPECT_EQ(s.NPRINT, 5);
  EXPECT_EQ(s.MORE, 3);
  EXPECT_EQ(s.LAYER, 2);
  EXPECT_EQ(s.H, 10.0f);
  EXPECT_EQ(s.RATEK, 0.3f);
  EXPECT_EQ(s.FFLOW, 0.9f);
  EXPECT_EQ(s.FPROD, 0.7f);
  EXPECT_EQ(s.LAST, 1);
}

TEST(DeckReader, LayerRecordTwoWithANullKeepsFprod) {
  std::istringstream in("1 10 .2 .5 .2 .3\n.8,,1\n");
  DeckReader reader(in, "d");
  RunState s{};
  s.FPROD = 0.4f;
  s.LAST = 7;
  reader.read_layer(s);
  EXPECT_EQ(s.FFLOW, 0.8f);
  EXPECT_EQ(s.FPROD, 0.4f);
  EXPECT_EQ(s.LAST, 1);
}

TEST(DeckReader, ReadsCountsInBases) {
  std::istringstream in("#1F 2#101\n36#Z -2147483647\n2147483647 16#a\n");
  DeckReader reader(in, "d");
  std::int32_t a = 0;
  std::int32_t b = 0;
  const std::array<DeckSlot, 2> slots = {&a, &b};
  reader.read_record(slots);
  EXPECT_EQ(a, 31);
  EXPECT_EQ(b, 5);
  reader.read_record(slots);
  EXPECT_EQ(a, 35);
  EXPECT_EQ(b, -2147483647);
  reader.read_record(slots);
  EXPECT_EQ(a, 2147483647);
  EXPECT_EQ(b, 10);
}

TEST(DeckReader, TakesAValueOf259CharactersAndRefuses260) {
  const std::string long_value = std::string(258, '0') + "1";
  const TwoRecords r = read_two_records(long_value + " 2 3\n4 5 6\n");
  EXPECT_EQ(r.first, (Three{1, 2, 3}));

  std::istringstream in(std::string(259, '0') + "1 2 3\n");
  DeckReader reader(in, "t.dat");
  float x = 0;
  const std::array<DeckSlot, 1> slot = {&x};
  try {
    reader.read_record(slot);
    FAIL() << "a value of 260 characters was read";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), "deck 't.dat' line 1: value '" + std::string(60, '0') +
                                         "...' for value 1 is too long (260 characters or more)");
  }
}

/// The message of the failure that reading `deck` (data set, then layers as
/// long as there are lines) ends with; fails the test if reading succeeds.
std::string failure_of(const std::string& deck) {
  std::istringstream in(deck);
  DeckReader reader(in, "well7.dat");
  RunState s{};
  try {
    for (int i = 0; i < 10; ++i) {
      reader.read_data_set(s);
      reader.read_layer(s);
    }
  } catch (const Error& e) {
    EXPECT_EQ(e.status(), 1);
    return e.what();
  }
  ADD_FAILURE() << "no failure";
  return "";
}

// The message of each kind of reading failure, with the line the offending
// value stands on.
TEST(DeckReader, NamesTheDeckTheLineAndTheFailure) {
  using namespace std::string_literals;
  const std::string head = "0.25 500 500 .1\n1 2 1 4\n";  // records 1 and 2
  const std::string data_set = head + "2 1\n5 0\n";       // lines 1 to 4
  const struct {
    int line;
    std::string deck;
    std::string message;
  } cases[] = {
      {__LINE__, head + "2 1\n5 0.0\n",
       "deck 'well7.dat' line 4: '0.0' is not a valid count for MORE (expected an optional "
       "sign and decimal digits, or b#digits)"},
      {__LINE__, head + "2 1\n1.0\n",
       "deck 'well7.dat' line 4: '1.0' is not a valid count for NPRINT (expected an optional "
       "sign and decimal digits, or b#digits)"},
      {__LINE__, head + "2 1\n5 1E3\n",
       "deck 'well7.dat' line 4: '1E3' is not a valid count for MORE (expected an optional "
       "sign and decimal digits, or b#digits)"},
      {__LINE__, head + "2 1\n12A 0\n",
       "deck 'well7.dat' line 4: '12A' is not a valid count for NPRINT (expected an optional "
       "sign and decimal digits, or b#digits)"},
      {__LINE__, head + "2 1\n5 2147483648\n",
       "deck 'well7.dat' line 4: count '2147483648' for MORE is out of range (magnitude 2^31 "
       "or more)"},
      {__LINE__, head + "2 1\n-2147483648 0\n",
       "deck 'well7.dat' line 4: count '-2147483648' for NPRINT is out of range (magnitude "
       "2^31 or more)"},
      {__LINE__, head + "2 1\n5 37#1\n",
       "deck 'well7.dat' line 4: count '37#1' for MORE has a base outside 2..36"},
      {__LINE__, head + "2 1\n1#1 0\n",
       "deck 'well7.dat' line 4: count '1#1' for NPRINT has a base outside 2..36"},
      {__LINE__, head + "2 1\n5 2#1#1\n",
       "deck 'well7.dat' line 4: count '2#1#1' for MORE has two # signs"},
      {__LINE__, "0.25 500 5O0 .1\n",
       "deck 'well7.dat' line 1: '5O0' is not a valid real for QPTOT (expected an optional "
       "sign, digits with at most one decimal point and an optional exponent)"},
      {__LINE__, "0.25\n\n500\n1.2.3 .1\n",
       "deck 'well7.dat' line 4: '1.2.3' is not a valid real for QPTOT (expected an optional "
       "sign, digits with at most one decimal point and an optional exponent)"},
      {__LINE__, "0.25 500 500 1e39\n",
       "deck 'well7.dat' line 1: real '1e39' for DT is out of range (magnitude above the "
       "largest single-precision value)"},
      {__LINE__, head + "'2' 1\n",
       "deck 'well7.dat' line 3: a value in quotes or parentheses where a real is expected "
       "for PARTK: '2'"},
      {__LINE__, head + "2 \"1\"\n",
       "deck 'well7.dat' line 3: a value in quotes or parentheses where a real is expected "
       "for CINJ: \"1\""},
      {__LINE__, head + "(2.,1.)\n",
       "deck 'well7.dat' line 3: a value in quotes or parentheses where a real is expected "
       "for PARTK: (2."},
      {__LINE__, head + "2 1\n5 1*'x'\n",
       "deck 'well7.dat' line 4: a value in quotes or parentheses where a count is expected "
       "for MORE: 'x'"},
      {__LINE__, head + "0*2 1\n", "deck 'well7.dat' line 3: repeat count of 0 in '0*2' for PARTK"},
      {__LINE__, head + "2 1\n5 0*\n",
       "deck 'well7.dat' line 4: repeat count of 0 in '0*' for MORE"},
      {__LINE__, head + "2*3*4\n",
       "deck 'well7.dat' line 3: two repeat counts in one value '2*3*4' for PARTK"},
      {__LINE__,
       "0.25 5\x00"s
       "00 500 .1\n",
       "deck 'well7.dat' line 1: '5\\x0000' is not a valid real for QITOT (expected an "
       "optional sign, digits with at most one decimal point and an optional exponent)"},
      {__LINE__, "0.25 5\r00 500 .1\n",
       "deck 'well7.dat' line 1: '5\\x0D00' is not a valid real for QITOT (expected an "
       "optional sign, digits with at most one decimal point and an optional exponent)"},
      {__LINE__, data_set + "1 10 .2 .5 .2 .3\n.8 .7 1.\n",
       "deck 'well7.dat' line 6: '1.' is not a valid count for LAST (expected an optional "
       "sign and decimal digits, or b#digits)"},
      {__LINE__, "0.25 500 500 " + std::string(1'000'000, '1') + "\n",
       "deck 'well7.dat' line 1: value '" + std::string(60, '1') +
           "...' for DT is too long (260 characters or more)"},
      {__LINE__, "0.25 500\r\n\r\n500 .1\r\n1 2 1 4\r\n2 x\r\n",
       "deck 'well7.dat' line 5: 'x' is not a valid real for CINJ (expected an optional sign, "
       "digits with at most one decimal point and an optional exponent)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    EXPECT_EQ(failure_of(c.deck), c.message);
  }
}

// When the deck ends too early, the message gives the deck's last line (the
// line holding its last character) and the quantities still missing.
TEST(DeckReader, NamesTheMissingQuantitiesWhenTheDeckEnds) {
  const std::string head = "0.25 500 500 .1\n1 2 1 4\n";
  const struct {
    int line;
    std::string deck;
    std::string message;
  } cases[] = {
      {__LINE__, "",
       "deck 'well7.dat' line 1: the deck ends before the record has all its values (RW, "
       "QITOT, QPTOT, DT missing)"},
      {__LINE__, "0.25 500",
       "deck 'well7.dat' line 1: the deck ends before the record has all its values (QPTOT, "
       "DT missing)"},
      {__LINE__, "0.25 500\n\n\n",
       "deck 'well7.dat' line 3: the deck ends before the record has all its values (QPTOT, "
       "DT missing)"},
      {__LINE__, head + "2 1\n5\n",
       "deck 'well7.dat' line 4: the deck ends before the record has all its values (MORE "
       "missing)"},
      {__LINE__, head + "2 1\r\n5 \r\n",
       "deck 'well7.dat' line 4: the deck ends before the record has all its values (MORE "
       "missing)"},
      {__LINE__, head + "2 1\n5,",
       "deck 'well7.dat' line 4: the deck ends before the record has all its values (MORE "
       "missing)"},
      {__LINE__, head + "2 1\n5 1\n1 10 .2 .5 .2 .3\n.8 .7 1\n",  // MORE = 1, then nothing
       "deck 'well7.dat' line 6: the deck ends before the record has all its values (RW, "
       "QITOT, QPTOT, DT missing)"},
      {__LINE__, head + "2 1\n5 0\n1 10 .2 .5 .2 .3\n.8 .7 0\n",  // LAST = 0, then nothing
       "deck 'well7.dat' line 6: the deck ends before the record has all its values (LAYER, "
       "H, POR, XLMIX, SOR, RATEK missing)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    std::istringstream in(c.deck);
    DeckReader reader(in, "well7.dat");
    RunState s{};
    try {
      reader.read_data_set(s);
      if (s.MORE >= 1) {
        reader.read_layer(s);
        reader.read_data_set(s);
      } else {
        reader.read_layer(s);
        reader.read_layer(s);
      }
      ADD_FAILURE() << "no failure";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
      EXPECT_EQ(e.status(), 1);
    }
  }
}

}  // namespace
}  // namespace swctt
