// The one table of the deck's values: its shape (the records as the deck has
// them), the pairing of each value with its place in the run state and in
// the inputs, the ranges, and the table of docs/reference/deck.md, which is
// this table.
#include "state/deck_quantities.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "state/inputs.h"
#include "support/run_program.h"

namespace swctt {
namespace {

// Names come out in table order, so comparing them with a literal list checks both which values a
// record holds and their order. A record number that no entry has gives an empty list.
template <class Table>
std::vector<std::string> names_of_record(const Table& table, int record) {
  std::vector<std::string> names;
  for (const auto& q : table) {
    if (q.record == record) names.emplace_back(q.name);
  }
  return names;
}

// Record numbers start at 1 in both tables, so each table is checked by itself. Picking names by
// record cannot show entries of two records interleaved, which is why neighbouring entries are
// compared as well.
TEST(DeckQuantities, TheRecordsHoldTheirValuesInDeckOrder) {
  using Names = std::vector<std::string>;
  EXPECT_EQ(names_of_record(kDataSetQuantities, 1), (Names{"RW", "QITOT", "QPTOT", "DT"}));
  EXPECT_EQ(names_of_record(kDataSetQuantities, 2), (Names{"TINJ", "TFLOW", "TSOAK", "TPROD"}));
  EXPECT_EQ(names_of_record(kDataSetQuantities, 3), (Names{"PARTK", "CINJ"}));
  EXPECT_EQ(names_of_record(kDataSetQuantities, 4), (Names{"NPRINT", "MORE"}));
  EXPECT_EQ(names_of_record(kLayerQuantities, 1),
            (Names{"LAYER", "H", "POR", "XLMIX", "SOR", "RATEK"}));
  EXPECT_EQ(names_of_record(kLayerQuantities, 2), (Names{"FFLOW", "FPROD", "LAST"}));
  // Records follow one another: no entry stands before one of an earlier record.
  for (std::size_t i = 1; i < kDataSetQuantities.size(); ++i) {
    EXPECT_LE(kDataSetQuantities[i - 1].record, kDataSetQuantities[i].record);
  }
  for (std::size_t i = 1; i < kLayerQuantities.size(); ++i) {
    EXPECT_LE(kLayerQuantities[i - 1].record, kLayerQuantities[i].record);
  }
  // The counts of the deck.
  std::set<std::string> counts;
  for (const auto& q : kDataSetQuantities) {
    if (q.is_count()) counts.emplace(q.name);
  }
  for (const auto& q : kLayerQuantities) {
    if (q.is_count()) counts.emplace(q.name);
  }
  EXPECT_EQ(counts, (std::set<std::string>{"NPRINT", "MORE", "LAYER", "LAST"}));
}

TEST(DeckQuantities, EveryValueGoesToItsOwnPlaceAndBack) {
  // Distinct values in every field: a missing or crossed entry shows.
  DataSetInputs d{1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 7.5f, 8.5f, 9.5f, 10.5f, 11, 12};
  // The numbers run on from the data set's 12, so a value sent to a field of the other struct
  // shows too. The halves are exact in float, which lets EXPECT_EQ compare them.
  LayerInputs l{13, 14.5f, 15.5f, 16.5f, 17.5f, 18.5f, 19.5f, 20.5f, 21};
  RunState s{};
  set_data_set_inputs(s, d);
  set_layer_inputs(s, l);
  EXPECT_EQ(s.RW, 1.5f);
  EXPECT_EQ(s.DT, 4.5f);
  EXPECT_EQ(s.TPROD, 8.5f);
  EXPECT_EQ(s.CINJ, 10.5f);
  EXPECT_EQ(s.NPRINT, 11);
  EXPECT_EQ(s.MORE, 12);
  EXPECT_EQ(s.LAYER, 13);
  EXPECT_EQ(s.H, 14.5f);
  EXPECT_EQ(s.RATEK, 18.5f);
  EXPECT_EQ(s.FPROD, 20.5f);
  EXPECT_EQ(s.LAST, 21);
  // The read back takes up the fields not looked at in the state, and repeats MORE and LAST. A
  // field such as QITOT has gone in and out again before its 2.5 is compared.
  const DataSetInputs d2 = data_set_inputs(s);
  const LayerInputs l2 = layer_inputs(s);
  EXPECT_EQ(d2.QITOT, 2.5f);
  EXPECT_EQ(d2.QPTOT, 3.5f);
  EXPECT_EQ(d2.TINJ, 5.5f);
  EXPECT_EQ(d2.TFLOW, 6.5f);
  EXPECT_EQ(d2.TSOAK, 7.5f);
  EXPECT_EQ(d2.PARTK, 9.5f);
  EXPECT_EQ(d2.MORE, 12);
  EXPECT_EQ(l2.POR, 15.5f);
  EXPECT_EQ(l2.XLMIX, 16.5f);
  EXPECT_EQ(l2.SOR, 17.5f);
  EXPECT_EQ(l2.FFLOW, 19.5f);
  EXPECT_EQ(l2.LAST, 21);
  // A null must stop the test here, since the next line dereferences the pointer. Each lookup
  // searches one table: RW belongs to the data set, so the layer lookup gives null.
  ASSERT_NE(find_layer_quantity("SOR"), nullptr);
  EXPECT_EQ(find_layer_quantity("SOR")->meaning, "residual oil saturation");
  EXPECT_EQ(find_layer_quantity("RW"), nullptr);
  EXPECT_EQ(find_data_set_quantity("RW")->unit, "ft");
}

TEST(ValueRange, EndsOpenClosedOrAbsent) {
  const ValueRange sor = find_layer_quantity("SOR")->range;  // [0, 1)
  EXPECT_TRUE(sor.contains(0));
  EXPECT_TRUE(sor.contains(0.999));
  EXPECT_FALSE(sor.contains(1));
  // A closed end has no tolerance: 0 is in, a billionth below it is out.
  EXPECT_FALSE(sor.contains(-1e-9));
  EXPECT_EQ(sor.text(), "[0, 1)");
  const ValueRange xlmix = find_layer_quantity("XLMIX")->range;  // > 0
  EXPECT_FALSE(xlmix.contains(0));
  EXPECT_TRUE(xlmix.contains(1e-30));
  EXPECT_EQ(xlmix.text(), "> 0");
  EXPECT_EQ(find_layer_quantity("RATEK")->range.text(), ">= 0");
  EXPECT_EQ(find_layer_quantity("POR")->range.text(), "(0, 1]");
  EXPECT_EQ(kAnyValue.text(), "any");
  EXPECT_TRUE(kAnyValue.contains(-1e30));
  // NaN is refused even where both ends are absent.
  EXPECT_FALSE(kAnyValue.contains(std::numeric_limits<double>::quiet_NaN()));
}

// The reference's table of deck values, as this table renders it.
template <class Table>
void add_rows(std::string& text, const Table& table, const std::string& record_prefix) {
  // With the prefix "layer ", the row of SOR starts with layer 1, SOR, real and ends with [0, 1),
  // residual oil saturation. The prefix tells layer record 1 from data set record 1.
  for (const auto& q : table) {
    text += "| " + record_prefix + std::to_string(q.record) + " | `" + std::string(q.name) +
            "` | " + (q.is_count() ? "count" : "real") + " | " + std::string(q.unit) + " | " +
            q.range.text() + " | " + std::string(q.meaning) + " |\n";
  }
}

TEST(DeckQuantities, TheReferenceTableIsThisTable) {
  std::string expected =
      "| record | value | kind | unit | physical range | meaning |\n"
      "|---|---|---|---|---|---|\n";
  add_rows(expected, kDataSetQuantities, "");
  add_rows(expected, kLayerQuantities, "layer ");
  std::ifstream in(test::source_file("docs/reference/deck.md"));
  std::ostringstream page;
  page << in.rdbuf();
  const std::string text = page.str();
  // The begin marker takes in its newline and the end marker has none, so the text between them
  // ends with the last row's newline, just as the expected text does.
  const std::string begin = "<!-- deck values: begin -->\n";
  const std::string end = "<!-- deck values: end -->";
  const auto from = text.find(begin);
  const auto to = text.find(end);
  // A page that cannot be opened leaves the text empty and fails here. The test must stop, as npos
  // would wrap round in the substr arithmetic below.
  ASSERT_NE(from, std::string::npos) << "docs/reference/deck.md has no table of deck values";
  ASSERT_NE(to, std::string::npos);
  EXPECT_EQ(text.substr(from + begin.size(), to - from - begin.size()), expected)
      << "the table of docs/reference/deck.md should read:\n"
      << expected;
}

}  // namespace
}  // namespace swctt
