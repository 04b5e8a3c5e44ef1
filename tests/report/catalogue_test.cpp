// The 30 report records: the lines each writes, and in each text line the
// columns where every text and field starts and ends and where the line
// ends, as the record layouts of the report list them. Field texts are
// worked out by hand from the field rules for the values given.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "report/report.h"
#include "report/report_output.h"
#include "state/error.h"

namespace swctt {
namespace {

// One piece of a line. The text includes a field's own padding, so its size must be last - first +
// 1: columns 25 to 31 hold the seven characters "  1.500".
struct Item {
  int first;  // columns count from 1, both ends included
  int last;
  std::string text;
};

/// An empty line has length 0 and no items.
struct ExpectedLine {
  // Counts trailing blanks too. A line that ends in "  .500000    " at columns 36 to 48 has length
  // 48, although its last visible character is in column 44.
  int length;
  std::vector<Item> items;
};

// Stands for an empty line in the tables below; expected_text turns it into a bare CR LF.
const ExpectedLine E{0, {}};

// One row of the catalogue table. The line member is the source line of the row, used only to name
// it in a failure, while lines holds everything the record writes, empty lines before and after
// its text included.
struct RecordCase {
  int line;
  Record record;
  std::vector<FieldValue> values;
  std::vector<ExpectedLine> lines;
};

/// The expected bytes: each line blank up to its length with its items
/// placed in the listed order (a later item replaces the columns it shares
/// with an earlier one), then CR LF.
std::string expected_text(const std::vector<ExpectedLine>& lines) {
  std::string text;
  for (const ExpectedLine& line : lines) {
    // Starting from blanks means that the gaps between items need no entries in the table.
    std::string columns(static_cast<std::size_t>(line.length), ' ');
    for (const Item& item : line.items) {
      // The table itself must agree with the listed column ranges.
      EXPECT_EQ(static_cast<int>(item.text.size()), item.last - item.first + 1) << item.text;
      // These checks do not stop the loop. An item reaching past the length would make the string
      // longer in the replace below, and one starting beyond its end would throw
      // std::out_of_range.
      EXPECT_LE(item.last, line.length) << item.text;
      // Columns count from 1 and string positions from 0, hence the - 1. As many characters go out
      // as come in, so the line keeps its length. Where items share a column the later one wins:
      // in the kProductionProgress row "  .500000E-01" ends in column 17, and the blank that
      // starts the next field there replaces the final 1.
      columns.replace(static_cast<std::size_t>(item.first - 1), item.text.size(), item.text);
    }
    // Empty lines get their CR LF as well. The kMixingLength row, 48 columns and two empty lines,
    // comes to 48 + 2 + 2 + 2 = 54 bytes.
    text += columns + "\r\n";
  }
  return text;
}

// Report::write takes an initializer list; the table holds vectors, so the
// rows are dispatched by their number of values.
void write_record(Report& report, Record record, const std::vector<FieldValue>& v) {
  // A braced list has its length fixed in the source, so each number of values needs its own call.
  // The order of the values is kept.
  switch (v.size()) {
    case 0:
      return report.write(record, {});
    case 1:
      return report.write(record, {v[0]});
    case 2:
      return report.write(record, {v[0], v[1]});
    case 3:
      return report.write(record, {v[0], v[1], v[2]});
    case 4:
      return report.write(record, {v[0], v[1], v[2], v[3]});
    case 5:
      return report.write(record, {v[0], v[1], v[2], v[3], v[4]});
    // No row in this file has six values, so there is no case for six; a row with a new number of
    // values needs a case here.
    case 7:
      return report.write(record, {v[0], v[1], v[2], v[3], v[4], v[5], v[6]});
    default:
      // FAIL returns from this function only, which is why it must return void. The caller then
      // goes on to compare an output to which nothing was written.
      FAIL() << "no row takes " << v.size() << " values";
  }
}

TEST(Catalogue, EveryRecordWritesItsLinesAndColumns) {
  // Typed as std::int32_t so that the value goes in as a count. A real in the place of a count is
  // refused, as the last test in this file checks.
  const std::int32_t layer = 12;
  const std::int32_t nfront = 42;
  // clang-format off
  const RecordCase cases[] = {
      {__LINE__, Record::kDataSetTimes, {1.5F, 2.25F, 10.0F, 100.125F},
       {{84, {{1, 1, "1"}, {20, 24, "TINJ="}, {25, 31, "  1.500"}, {32, 42, "     TFLOW="},
              {43, 49, "  2.250"}, {50, 60, "     TSOAK="}, {61, 67, " 10.000"},
              {68, 77, "    TPROD="}, {78, 84, "100.125"}}},
        E, E}},
      {__LINE__, Record::kLayerBanner, {layer, 0.75F, 0.125F},
       {E, E,
        {108, {{20, 32, "LAYER  NUMBER"}, {33, 35, " 12"}, {50, 63, "FRACTION FLOW="},
               {64, 70, "  .7500"}, {85, 101, "FRACTION PROD. = "}, {102, 108, "  .1250"}}},
        E, E}},
      // DTAU stored 0.0125000002; ALPHA stored 0.0199999996 rounds up to .02000.
      {__LINE__, Record::kLayerScales, {0.0125F, 1.5F, 0.02F},
       {{99, {{20, 31, "DELTA TAU = "}, {32, 39, "   .0125"}, {50, 56, "BETA = "},
              {57, 64, "  1.5000"}, {85, 90, "ALPHA="}, {91, 99, "   .02000"}}},
        E, E}},
      {__LINE__, Record::kLayerGeometry, {20.0F, 0.25F, 15.5F},
       {{113, {{20, 23, "H = "}, {24, 36, "  20.0000    "}, {50, 59, "POROSITY ="},
               {60, 72, "  .250000    "}, {85, 100, "RADIUS OF INV. ="},
               {101, 113, "  15.5000    "}}},
        E, E}},
      {__LINE__, Record::kFlowRatesHeading, {}, {{42, {{20, 42, "FLOW RATES   (BBLS/DAY)"}}}, E, E}},
      {__LINE__, Record::kFlowRates, {1000.0F, 750.0F},
       {{65, {{10, 21, "INJECTION = "}, {22, 34, "  1000.00    "}, {40, 52, "PRODUCTION = "},
              {53, 65, "  750.000    "}}},
        E, E}},
      {__LINE__, Record::kMixingLength, {0.5F},
       {{48, {{20, 35, "MIXING LENGTH = "}, {36, 48, "  .500000    "}}}, E, E}},
      {__LINE__, Record::kInjectionHeading, {}, {E, E, {59, {{45, 59, "INJECTION PHASE"}}}, E, E}},
      {__LINE__, Record::kInjectionColumns, {}, {{31, {{5, 12, " BARRELS"}, {20, 31, "MAT. BALANCE"}}}}},
      // MBIN stored 0.00100000005: exponent form.
      {__LINE__, Record::kPhaseProgress, {25.0F, 0.001F},
       {{35, {{5, 18, "  25.00000    "}, {22, 35, "  .1000000E-02"}}}}},
      {__LINE__, Record::kFrontAndSoakHeading, {nfront},
       {E, E, {49, {{20, 44, "TRACER OUT TO CELL NUMBER"}, {45, 49, "   42"}}}, E,
        {49, {{40, 49, "SOAK PHASE"}}}, E, E}},
      {__LINE__, Record::kSoakColumns, {}, {{30, {{5, 8, "TIME"}, {20, 30, "MAT.BALANCE"}}}}},
      {__LINE__, Record::kProductionHeading, {}, {E, E, {60, {{45, 60, "PRODUCTION PHASE"}}}, E, E}},
      {__LINE__, Record::kProductionColumns, {},
       {{66, {{5, 8, "TIME"}, {21, 24, "BBLS"}, {30, 41, "MAT. BALANCE"}, {45, 51, "CA(2)*Q"},
              {60, 66, "CB(2)*Q"}}}}},
      // TIME in exponent form: BBLS's first blank replaces its last exponent digit.
      {__LINE__, Record::kProductionProgress, {0.05F, 3.0F, 1234.5F, -0.25F, 2.0E7F},
       {{72, {{5, 17, "  .500000E-01"}, {17, 29, "  3.00000    "}, {30, 42, "  1234.50    "},
              {45, 57, " -.250000    "}, {60, 72, "  .200000E+08"}}}}},
      {__LINE__, Record::kEndByTime, {}, {E, E, {28, {{10, 28, "END BECAUSE OF TIME"}}}}},
      {__LINE__, Record::kEndByDepletion, {}, {E, E, {35, {{10, 35, "END BECAUSE TRACER ALL OUT"}}}}},
      {__LINE__, Record::kCumulativeHeading, {}, {E, {47, {{30, 47, "CUMULATIVE RESULTS"}}}, E, E}},
      {__LINE__, Record::kCumulativeColumns, {},
       {{98, {{5, 9, "BBLS."}, {15, 21, "CA(AVE)"}, {30, 36, "CB(AVE)"}, {45, 51, "CA*DELQ"},
              {60, 68, "CA*Q*DELQ"}, {75, 81, "CB*DELQ"}, {90, 98, "CB*Q*DELQ"}}},
        E}},
      {__LINE__, Record::kCumulativeProgress, {1.0E6F, 1.5F, 2.5F, 3.5F, 4.5F, 5.5F, 6.5F},
       {{102, {{5, 17, "  .100000E+07"}, {17, 29, "  1.50000    "}, {30, 42, "  2.50000    "},
               {45, 57, "  3.50000    "}, {60, 72, "  4.50000    "}, {75, 87, "  5.50000    "},
               {90, 102, "  6.50000    "}}}}},
      {__LINE__, Record::kSumsOfA, {12.25F, 0.001F},
       {E, E,
        {73, {{20, 28, "CA*DELQ ="}, {29, 41, "  12.2500    "}, {50, 60, "CA*Q*DELQ ="},
              {61, 73, "  .100000E-02"}}},
        E, E}},
      {__LINE__, Record::kSumsOfB, {0.125F, 99.5F},
       {{73, {{20, 28, "CB*DELQ ="}, {29, 41, "  .125000    "}, {50, 60, "CB*Q*DELQ ="},
              {61, 73, "  99.5000    "}}},
        E, E}},
      {__LINE__, Record::kCalculatedBeta, {0.375F, 2500.0F},
       {E, E,
        {93, {{30, 48, "CALCULATED BETA =  "}, {49, 61, "  .375000    "}, {65, 68, "AT  "},
              {69, 81, "  2500.00    "}, {85, 93, "  BARRELS"}}},
        E, E}},
      {__LINE__, Record::kANotContinued, {},
       {E, E, {45, {{10, 45, "CA CAN NOT BE ANALYTICALLY CONTINUED"}}}, E}},
      {__LINE__, Record::kBNotContinued, {},
       {E, E, {45, {{10, 45, "CB CAN NOT BE ANALYTICALLY CONTINUED"}}}, E}},
      {__LINE__, Record::kNotContinued, {}, {E, {40, {{10, 40, "SOLUTION HAS NOT BEEN CONTINUED"}}}, E}},
      {__LINE__, Record::kMeanVolumes, {321.5F, 654.25F},
       {E, E,
        {81, {{20, 28, "QBAR A = "}, {29, 41, "  321.500    "}, {60, 68, "QBAR B = "},
              {69, 81, "  654.250    "}}},
        E, E}},
      {__LINE__, Record::kContinuedBeta, {1.75F},
       {E,
        {73, {{15, 60, "THE ANALYTICALLY CONTINUED VALUE OF BETA IS   "},
              {61, 73, "  1.75000    "}}},
        E}},
      {__LINE__, Record::kExponentialTail, {},
       {E, {71, {{20, 71, "***  THIS VALUE ASSUMES THE TAIL IS EXPONENTIAL  ***"}}}, E, E}},
      {__LINE__, Record::kStorageRefused, {}, {E, {44, {{15, 44, " NOT ENOUGH STORAGE FOR OUTPUT"}}}}},
  };
  // clang-format on
  std::set<Record> covered;
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "row at line " << c.line);
    // A set, so a record that appears in two rows counts once.
    covered.insert(c.record);
    // A new output for each row, so the text compared below comes from this one record.
    StringReportOutput output;
    Report report(output);
    write_record(report, c.record, c.values);
    // Compares the whole text, so a missing or extra empty line, a wrong trailing blank or a bare
    // LF fails just as a misplaced field does.
    EXPECT_EQ(output.text(), expected_text(c.lines));
  }
  // Fails when a row is removed or repeats another row's record in place of its own. A new record
  // needs both a row and a higher number here.
  EXPECT_EQ(covered.size(), 30U);
}

/// Columns first..last of line `index` (from 0) of a report text.
std::string columns_of(const std::string& text, int index, int first, int last) {
  std::size_t start = 0;
  for (int i = 0; i < index; ++i) start = text.find("\r\n", start) + 2;
  const auto from = static_cast<std::size_t>(first);
  const auto to = static_cast<std::size_t>(last);
  return text.substr(start + from - 1, to - from + 1);
}

// Only I and F fields can overflow; the record keeps its columns.
TEST(Catalogue, OverflowingFieldsShowAsterisks) {
  // Here line is the source line of the row, while line_index picks the line of the report text,
  // counted from 0. The columns first to last are those of the field under test.
  struct Case {
    int line;
    Record record;
    std::vector<FieldValue> values;
    int line_index, first, last;
    const char* expected;
  };
  const std::int32_t one = 1;
  // The limits are tried from both sides. A three-column count holds -99 but not -100. With three
  // decimals in seven columns, -99.9994 rounds to -99.999 and just fits, whereas 999.9996 rounds
  // to 1000.000, which needs eight, so the width is judged after rounding.
  const Case cases[] = {
      {__LINE__, Record::kLayerBanner, {std::int32_t{-100}, 0.5F, 0.5F}, 2, 33, 35, "***"},
      {__LINE__, Record::kLayerBanner, {std::int32_t{1000}, 0.5F, 0.5F}, 2, 33, 35, "***"},
      {__LINE__, Record::kLayerBanner, {std::int32_t{-99}, 0.5F, 0.5F}, 2, 33, 35, "-99"},
      {__LINE__, Record::kLayerBanner, {one, 1.0F, 99.99996F}, 2, 102, 108, "*******"},  // 100.0000
      {__LINE__,
       Record::kDataSetTimes,
       {999.9996F, 0.0F, 0.0F, 0.0F},
       0,
       25,
       31,
       "*******"},  // 1000.000
      {__LINE__, Record::kDataSetTimes, {0.0F, 0.0F, 0.0F, -100.0F}, 0, 78, 84, "*******"},
      {__LINE__, Record::kDataSetTimes, {0.0F, 0.0F, 0.0F, -99.9994F}, 0, 78, 84, "-99.999"},
      {__LINE__, Record::kFrontAndSoakHeading, {std::int32_t{100000}}, 2, 45, 49, "*****"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row at line " << c.line);
    StringReportOutput output;
    Report report(output);
    write_record(report, c.record, c.values);
    // Looks at the one field only; the other columns of these records are compared in full by the
    // catalogue test above.
    EXPECT_EQ(columns_of(output.text(), c.line_index, c.first, c.last), c.expected);
  }
}

// The worked example of the layer banner, byte for byte.
TEST(Catalogue, LayerBannerExample) {
  StringReportOutput output;
  Report report(output);
  report.write(Record::kLayerBanner, {std::int32_t{1}, 0.5F, 0.25F});
  // Written out without expected_text, so a mistake in that helper cannot hide here. Three blanks
  // stand before .2500: one belongs to the text "FRACTION PROD. = " and two pad the seven-column
  // field.
  EXPECT_EQ(output.text(),
            "\r\n\r\n"
            "                   LAYER  NUMBER  1              FRACTION FLOW=  .5000"
            "              FRACTION PROD. =   .2500\r\n"
            "\r\n\r\n");
}

// The worked example of the production line, byte for byte.
TEST(Catalogue, ProductionLineExample) {
  StringReportOutput output;
  Report report(output);
  // The first two fields share column 17 here too, but 2.5 is printed with four trailing blanks,
  // so a blank replaces a blank and no digit is lost. The last value is below .1 and takes the
  // exponent form, which fills its field to column 72.
  report.write(Record::kProductionProgress, {2.5F, 500.0F, 1234.5F, 0.25F, 0.000012F});
  EXPECT_EQ(output.text(),
            "      2.50000     500.000      1234.50        .250000        .120000E-04\r\n");
}

TEST(Catalogue, ValuesThatDoNotMatchTheRecordAreRefused) {
  // All five refused writes share this output, so the final check covers them together.
  StringReportOutput output;
  Report report(output);
  EXPECT_THROW(report.write(Record::kLayerBanner, {0.5F, 0.5F, 0.25F}), Error);  // LAYER is a count
  // One value too few, then one too many for a heading that takes none.
  EXPECT_THROW(report.write(Record::kMixingLength, {}), Error);
  EXPECT_THROW(report.write(Record::kFlowRatesHeading, {1.0F}), Error);
  // The casts make record numbers that are refused at either end, 0 and 31, even with an empty
  // list of values.
  EXPECT_THROW(report.write(static_cast<Record>(0), {}), Error);
  EXPECT_THROW(report.write(static_cast<Record>(31), {}), Error);
  // A refused write must leave no text behind. If one sent out its leading empty lines before it
  // checked the values, they would show up here.
  EXPECT_EQ(output.text(), "");
}

}  // namespace
}  // namespace swctt
