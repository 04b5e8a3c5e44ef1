/*
 * Feeds small CSV texts to the reader of measured data and checks the points it returns or the
 * exact message it refuses with. Most tests go through two helpers: one parses a text from memory,
 * the other turns a refusal into a string that a table can compare. The tests move from header
 * names to cells, then to where a row stands on the volume axis, and then to failures. The last
 * one reads by path, to check that the path itself appears in the message. Each text is parsed
 * afresh, so the tests share no state and may run in any order.
 */
#include "fit/measured_data.h"

#include <gtest/gtest.h>

#include <sstream>

#include "state/error.h"
#include "support/run_program.h"

namespace swctt {
namespace {

// The text comes from the stream; "m.csv" is the name that the failure messages below are expected
// to quote.
MeasuredData read(const std::string& text) {
  std::istringstream in(text);
  return read_measured_data(in, "m.csv");
}

// Gives the message of the refusal. A text that is wrongly accepted gives "no failure", which
// matches none of the expected messages, so the caller's comparison fails.
std::string failure_of(const std::string& text) {
  try {
    read(text);
  } catch (const Error& error) {
    // Faults in the data carry status 1, unlike the usage errors of a fit's spec, which carry 2.
    EXPECT_EQ(error.status(), 1);
    return error.what();
  }
  return "no failure";
}

TEST(MeasuredData, HeaderNamesInTheirAcceptedForms) {
  struct Case {
    int line;
    std::string header;
    bool a, b;
  };
  const Case cases[] = {
      {__LINE__, "QCUM,CA,CB", true, true},
      {__LINE__, "Volume (bbl), CAAVE (mg/l), CBAVE (mg/l)", true, true},
      {__LINE__, "bbls,a", true, false},
      {__LINE__, "\"Cumulative_Volume\",\"B\"", false, true},
      {__LINE__, "q,comment,cb", false, true},  // an unknown column is passed over
      {__LINE__, "\xEF\xBB\xBFQCUM,CA", true, false},  // a spreadsheet's byte-order mark
      // swctt's own response table, its units after an underscore.
      {__LINE__, "QCUM_bbl,CAAVE_conc,CBAVE_conc,data_set", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // One data row serves every header, so it may have more cells than the header has names: with
    // "bbls,a" the cells 2 and 3 belong to no column and must do no harm. The volume comes first
    // in each header, hence 10 below.
    const MeasuredData data = read(c.header + "\n10,1,2,3\n");
    EXPECT_EQ(data.has_a, c.a);
    EXPECT_EQ(data.has_b, c.b);
    ASSERT_EQ(data.points.size(), 1u);
    EXPECT_EQ(data.points[0].volume, 10);
  }
}

TEST(MeasuredData, ColumnsInAnyOrderBlankCellsAreMissing) {
  // The lines end in CR LF, and the first data row ends in a blank CA cell. The CR must not be
  // taken for that cell's content, or the row would fail as not a number and not count as missing.
  const MeasuredData data = read("CB,note,QCUM,CA\r\n\r\n0.5,x,10,\r\n,y,20,3.25\r\n1e-3,,30,4\r\n");
  ASSERT_EQ(data.points.size(), 3u);
  EXPECT_EQ(data.points[0].line, 3);  // the blank line 2 is skipped but counted
  EXPECT_EQ(data.points[0].volume, 10);
  EXPECT_FALSE(data.points[0].a.has_value());
  EXPECT_EQ(data.points[0].b, 0.5);
  EXPECT_EQ(data.points[1].a, 3.25);
  EXPECT_FALSE(data.points[1].b.has_value());
  EXPECT_EQ(data.points[2].b, 1e-3);
  // Counts the cells that hold a value, not the rows: of three rows, A is blank in the first and B
  // in the second.
  EXPECT_EQ(data.count(Tracer::kA), 2u);
  EXPECT_EQ(data.count(Tracer::kB), 2u);
  EXPECT_EQ(data.peak(Tracer::kA), 4);
  EXPECT_EQ(data.peak(Tracer::kB), 0.5);
}

TEST(MeasuredData, NumbersInTheFormsSpreadsheetsWrite) {
  struct Case {
    int line;
    std::string cell;
    double value;
  };
  const Case cases[] = {
      {__LINE__, "+1.4", 1.4},
      {__LINE__, "\"1.4\"", 1.4},      // quoted
      {__LINE__, "\" +2.5e1 \"", 25},  // quoted, blanks inside the quotes
      {__LINE__, "1e-400", 0},         // below the smallest double: 0
      {__LINE__, "-1e-400", 0},
      {__LINE__, "4.9e-324", 4.9e-324},  // the smallest double itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The quoted 3 after the cell under test shows that its quotes do not swallow or shift the
    // next column.
    const MeasuredData data = read("QCUM,CA,CB\n10," + c.cell + ",\"3\"\n");
    ASSERT_EQ(data.points.size(), 1u);
    // Exact equality matters for 4.9e-324: EXPECT_DOUBLE_EQ allows a few units in the last place
    // and would let 0 pass for it. For -1e-400 either sign of zero compares equal to 0.
    EXPECT_EQ(data.points[0].a, c.value);
    EXPECT_EQ(data.points[0].b, 3);
  }
  // A quoted cell may hold a comma (a note), and a doubled quote.
  const MeasuredData noted = read("QCUM,note,CA\n10,\"a, \"\"b\"\"\",2\n");
  // Splitting at the comma inside the quotes would move the cells along and put part of the note
  // under CA.
  EXPECT_EQ(noted.points[0].a, 2);
  // Too large and too small are treated differently: 1e400 is refused, while 1e-400 above reads as
  // 0. The others have two signs, a sign without digits, and text after a closing quote.
  for (const std::string bad : {"+-1", "++1", "+", "1e400", "\"\"1\""}) {
    SCOPED_TRACE(bad);
    EXPECT_NE(failure_of("QCUM,CA\n10," + bad + "\n").find("is not a number"), std::string::npos);
  }
}

TEST(MeasuredData, ARowWithTheVolumeOfItsStepStandsAtTheMiddleOfTheStep) {
  // swctt's response table: a step's means over the volume QSTEP that ends
  // at QCUM, placed as the model places its own step means.
  const MeasuredData data =
      read("data_set,step,QCUM_bbl,QSTEP_bbl,CAAVE_conc,CBAVE_conc\n1,1,5,5,0.5,0.25\n"
           "1,2,15,10,,1\n");
  ASSERT_EQ(data.points.size(), 2u);
  // The middle is QCUM less half of QSTEP: 5 - 5/2 = 2.5 here, and 15 - 10/2 = 10 for the next
  // row.
  EXPECT_EQ(data.points[0].volume, 2.5);
  EXPECT_EQ(data.points[1].volume, 10);
  EXPECT_FALSE(data.points[1].a.has_value());
}

TEST(MeasuredData, FailuresNameTheFileTheLineAndTheColumn) {
  struct Case {
    int line;
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {__LINE__, "", "measured data 'm.csv' line 1: no header row"},
      {__LINE__, "CA,CB\n1,2\n",
       "measured data 'm.csv' line 1: no column for the cumulative produced volume (a header "
       "QCUM, VOLUME or BBL)"},
      {__LINE__, "QCUM,CC\n1,2\n", "measured data 'm.csv' line 1: no column for A or B (a header CA or CB)"},
      {__LINE__, "QCUM,CA,volume\n", "measured data 'm.csv' line 1: columns 1 and 3 both name the volume"},
      {__LINE__, "QCUM,CA\n", "measured data 'm.csv' line 1: no measured rows after the header"},
      {__LINE__, "QCUM,CA\n10,1\n20,1.5x\n",
       "measured data 'm.csv' line 3 column 2 (CA): '1.5x' is not a number"},
      {__LINE__, "QCUM, CB\n10,1e999\n",
       "measured data 'm.csv' line 2 column 2 (CB): '1e999' is not a number"},
      {__LINE__, "QCUM,CA\n10,1\n\n,2\n", "measured data 'm.csv' line 4 column 1 (QCUM): the volume is blank"},
      {__LINE__, "CA,QCUM\n1,10\n2,10\n",
       "measured data 'm.csv' line 3 column 2 (QCUM): the volume does not increase (the row "
       "before has 10)"},
      {__LINE__, "QCUM,CA\n10,1\n9.5,2\n",
       "measured data 'm.csv' line 3 column 1 (QCUM): the volume does not increase (the row "
       "before has 10)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(failure_of(c.text), c.message);
  }
}

TEST(MeasuredData, AFileThatCannotBeOpenedIsNamed) {
  const testing::TempDir dir;
  const std::string path = (dir.path() / "missing.csv").string();
  try {
    read_measured_file(path);
    // Reached if the read does not throw. FAIL ends the test there, so a missing exception cannot
    // pass unnoticed.
    FAIL();
  } catch (const Error& error) {
    EXPECT_EQ(std::string(error.what()),
              "measured data '" + path + "' cannot be opened: No such file or directory");
  }
  const auto file = dir.write("m.csv", "QCUM,CB\n10,x\n");
  try {
    read_measured_file(file.string());
    FAIL();
  } catch (const Error& error) {
    // The message carries the path just as it was given to the reader, not the bare file name,
    // followed by the same line and column form as for a stream.
    EXPECT_EQ(std::string(error.what()),
              "measured data '" + file.string() + "' line 2 column 2 (CB): 'x' is not a number");
  }
}

}  // namespace
}  // namespace swctt
