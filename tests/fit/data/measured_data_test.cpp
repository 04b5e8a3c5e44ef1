/*
 * Checks read_measured_data from the header to the points, mostly on texts held in memory. The
 * header selects the axis and the tracer columns; the rows then fill points that keep their source
 * line and hold optional tracer values, so a blank cell differs from a zero. Roles given by
 * parse_column_roles can replace what the header names say. The last tests go through
 * read_measured_file on disk and try the limit on the number of rows.
 */
#include "fit/data/measured_data.h"

#include <gtest/gtest.h>

#include <sstream>

#include "state/error.h"
#include "support/run_program.h"

namespace swctt {
namespace {

// Reads a text with the default options, under the file name that the expected messages carry.
MeasuredData read(const std::string& text) {
  std::istringstream in(text);
  return read_measured_data(in, "m.csv");
}

// Sets the column roles from a list of HEADER=ROLE entries and leaves the other options at their
// defaults.
DataReadOptions columns(const std::string& roles) {
  DataReadOptions options;
  options.columns = parse_column_roles(roles);
  return options;
}

// Returns the message of the refusal, or 'no failure' when the text is read, which no expected
// message equals.
std::string failure_of(const std::string& text) {
  try {
    read(text);
  } catch (const Error& error) {
    // Faults in the data carry status 1, apart from the 2 of a wrong option on the command line.
    EXPECT_EQ(error.status(), 1);
    return error.what();
  }
  return "no failure";
}

TEST(MeasuredData, HeaderNamesInTheirAcceptedForms) {
  struct Case {
    int line;
    std::string header;
    // Whether the header gives a column for A and for B.
    bool a, b;
  };
  const Case cases[] = {
      {__LINE__, "QCUM,CA,CB", true, true},
      {__LINE__, "Volume (bbl), CAAVE (mg/l), CBAVE (mg/l)", true, true},
      {__LINE__, "bbls,a", true, false},
      {__LINE__, "\"Cumulative_Volume\",\"B\"", false, true},
      {__LINE__, "q,comment,cb", false, true},         // an unknown column is passed over
      {__LINE__, "\xEF\xBB\xBFQCUM,CA", true, false},  // a spreadsheet's byte-order mark
      // swctt's own response table, its units after an underscore.
      {__LINE__, "QCUM_bbl,CAAVE_conc,CBAVE_conc,data_set", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The row has four cells whatever the header's width; those beyond the header are passed over.
    // The headers of this table all begin with the volume, so the 10 is expected as volume below.
    const MeasuredData data = read(c.header + "\n10,1,2,3\n");
    EXPECT_EQ(data.has_a, c.a);
    EXPECT_EQ(data.has_b, c.b);
    ASSERT_EQ(data.points.size(), 1u);
    EXPECT_EQ(data.points[0].volume, 10);
  }
}

TEST(MeasuredData, TheCoverTracerInItsSpellings) {
  // A unit in brackets, an underscore, a hyphen or capitals do not keep a name from being known.
  for (const std::string header :
       {"CC", "ccave", "C", "Cover", "cover_tracer", "Methanol (mg/l)", "MeOH", "propanol",
        "n-Propanol", "isopropanol", "2-propanol", "IPA"}) {
    SCOPED_TRACE(header);
    const MeasuredData data = read("QCUM,CA," + header + "\n10,1,2\n");
    EXPECT_TRUE(data.has_c);
    EXPECT_EQ(data.points[0].c, 2);
    // count gives the rows that hold a value of the tracer, and peak the largest of those values.
    EXPECT_EQ(data.count(Tracer::kC), 1u);
    EXPECT_EQ(data.peak(Tracer::kC), 2);
  }
  // The product alcohol of the commonest ester is B's, not a cover.
  EXPECT_FALSE(read("QCUM,CA,ethanol\n10,1,2\n").has_c);
  // The cover tracer alone is data enough.
  EXPECT_EQ(read("QCUM,CC\n10,2\n").count(Tracer::kC), 1u);
}

TEST(MeasuredData, ATimeAxisInDaysOrHours) {
  struct Case {
    int line;
    std::string header;
    MeasuredAxis axis;
    double days;  ///< of the row's 12
  };
  const Case cases[] = {
      {__LINE__, "time", MeasuredAxis::kDays, 12},
      {__LINE__, "Time (days)", MeasuredAxis::kDays, 12},
      {__LINE__, "t (d)", MeasuredAxis::kDays, 12},
      {__LINE__, "Elapsed time", MeasuredAxis::kDays, 12},
      {__LINE__, "hours", MeasuredAxis::kHours, 0.5},
      {__LINE__, "Time (h)", MeasuredAxis::kHours, 0.5},  // the unit decides
      {__LINE__, "time_hours", MeasuredAxis::kHours, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The time stands second here, so axis_column, which counts from 1, must be 2 rather than a
    // fixed first column.
    const MeasuredData data = read("CA," + c.header + "\n1,12\n");
    EXPECT_EQ(data.axis, c.axis);
    // Rows on a time axis have no volume yet; place_on_volumes gives them one once the rate is
    // known.
    EXPECT_FALSE(data.placed);
    EXPECT_EQ(data.axis_column, 2);
    EXPECT_EQ(data.axis_header, c.header);
    // Times are stored in days whatever the file's unit: 12 hours become 12 / 24 = 0.5, which a
    // double holds exactly.
    EXPECT_EQ(data.points[0].time, c.days);
  }
}

TEST(MeasuredData, AVolumeBesideATimeIsUsedAndUnknownColumnsAreNamed) {
  const MeasuredData data = read("Time (h),QCUM,CA,Sample\n1,10,2,x\n2,20,3,y\n");
  EXPECT_EQ(data.axis, MeasuredAxis::kVolume);
  // A volume column places the rows at once, without a rate.
  EXPECT_TRUE(data.placed);
  EXPECT_EQ(data.points[1].volume, 20);
  // The unused time gets a note of its own and is not counted among the columns without a known
  // role, as its name was understood.
  ASSERT_EQ(data.notes.size(), 2u);
  EXPECT_EQ(data.notes[0],
            "columns 2 (QCUM) and 1 (Time (h)) both place the rows: the volume is used, the time "
            "is passed over");
  EXPECT_EQ(data.notes[1],
            "column 4 (Sample) passed over: no known role (give one with --columns)");
}

TEST(MeasuredData, ColumnsGivenTheirRolesOnTheCommandLine) {
  std::istringstream in("Elapsed (min),Ester,Alcohol,EtOH\n60,1,2,3\n");
  // The minutes' unit is not read once the role is given: the header's unit is the user's word.
  const MeasuredData data =
      read_measured_data(in, "m.csv", columns("Elapsed (min)=hours, ester=A,ALCOHOL=c,etoh=b"));
  // The role given outranks the '(min)' of the header: 60 is read as hours, and 60 / 24 is the 2.5
  // days below.
  EXPECT_EQ(data.axis, MeasuredAxis::kHours);
  EXPECT_EQ(data.points[0].time, 2.5);
  EXPECT_EQ(data.points[0].a, 1);
  // EtOH is the last column and Alcohol the one before it, so B gets 3 and C gets 2. The names and
  // the roles match in any case, and the blank after a comma in the list is ignored.
  EXPECT_EQ(data.points[0].b, 3);
  EXPECT_EQ(data.points[0].c, 2);
  // A known name can be passed over.
  std::istringstream again("QCUM,CA,CB\n10,1,2\n");
  // CB would be taken as B by its name; the role none leaves it out, and CA still gives the reader
  // a tracer.
  EXPECT_FALSE(read_measured_data(again, "m.csv", columns("CB=none")).has_b);

  std::istringstream missing("QCUM,CA\n10,1\n");
  // Whether a named column exists can be told only against a header, so this error comes from the
  // reader and not from parse_column_roles.
  try {
    read_measured_data(missing, "m.csv", columns("MeOH=C"));
    FAIL();
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(),
                 "measured data 'm.csv' line 1: no column 'MeOH' (named by --columns)");
  }
  struct Case {
    int line;
    std::string text, message;
  };
  // The list is checked before any file is read. An entry needs a header and a role, so '=C' is
  // refused like 'MeOH' alone; 'meoh' after 'MeOH' is the same column again, since names are
  // compared without case.
  const Case cases[] = {
      {__LINE__, "MeOH", "--columns: 'MeOH' is not of the form HEADER=ROLE"},
      {__LINE__, "=C", "--columns: '=C' is not of the form HEADER=ROLE"},
      {__LINE__, "MeOH=D",
       "--columns: 'MeOH=D': 'D' is not a column role (volume, step, days, "
       "hours, minutes, seconds, datetime, A, B, C or none)"},
      {__LINE__, "MeOH=C,meoh=A", "--columns: the column 'meoh' is given twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    try {
      parse_column_roles(c.text);
      FAIL();
    } catch (const Error& error) {
      EXPECT_EQ(error.status(), 2);
      EXPECT_EQ(error.what(), c.message);
    }
  }
}

TEST(MeasuredData, ColumnsInAnyOrderBlankCellsAreMissing) {
  // CB comes first and CA last, so the first row ends in an empty CA cell and the second begins
  // with an empty CB cell. Both must stay missing without moving their neighbours.
  const MeasuredData data =
      read("CB,note,QCUM,CA\r\n\r\n0.5,x,10,\r\n,y,20,3.25\r\n1e-3,,30,4\r\n");
  ASSERT_EQ(data.points.size(), 3u);
  EXPECT_EQ(data.points[0].line, 3);  // the blank line 2 is skipped but counted
  EXPECT_EQ(data.points[0].volume, 10);
  EXPECT_FALSE(data.points[0].a.has_value());
  EXPECT_EQ(data.points[0].b, 0.5);
  EXPECT_EQ(data.points[1].a, 3.25);
  EXPECT_FALSE(data.points[1].b.has_value());
  EXPECT_EQ(data.points[2].b, 1e-3);
  // CA is held by the second and third rows (3.25 and 4) and CB by the first and third (0.5 and
  // 0.001), which gives the counts of 2 and the peaks below.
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
    // The quoted 3 after the cell under test shows that its quotes end where they should and do
    // not swallow the next cell.
    const MeasuredData data = read("QCUM,CA,CB\n10," + c.cell + ",\"3\"\n");
    ASSERT_EQ(data.points.size(), 1u);
    // Compared without a tolerance, so the smallest double must not turn into 0. A negative zero
    // equals 0, so '-1e-400' passes with or without its sign.
    EXPECT_EQ(data.points[0].a, c.value);
    EXPECT_EQ(data.points[0].b, 3);
  }
  // A quoted cell may hold a comma (a note), and a doubled quote.
  const MeasuredData noted = read("QCUM,note,CA\n10,\"a, \"\"b\"\"\",2\n");
  EXPECT_EQ(noted.points[0].a, 2);
  for (const std::string bad : {"+-1", "++1", "+", "1e400", "\"\"1\""}) {
    SCOPED_TRACE(bad);
    // Looks for a part of the message, as the cell quoted in it changes. An accepted cell gives
    // 'no failure', which lacks these words and fails the check.
    EXPECT_NE(failure_of("QCUM,CA\n10," + bad + "\n").find("is not a number"), std::string::npos);
  }
}

TEST(MeasuredData, ARowWithTheVolumeOfItsStepStandsAtTheMiddleOfTheStep) {
  // swctt's response table: a step's means over the volume QSTEP that ends
  // at QCUM, placed as the model places its own step means.
  const MeasuredData data = read(
      "data_set,step,QCUM_bbl,QSTEP_bbl,CAAVE_conc,CBAVE_conc\n1,1,5,5,0.5,0.25\n"
      "1,2,15,10,,1\n");
  ASSERT_EQ(data.points.size(), 2u);
  // Half a step back from its end: 5 - 5 / 2 = 2.5 for the first row, and 15 - 10 / 2 = 10 for the
  // second.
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
      // The separator the reader took and the header it read are shown.
      {__LINE__, "CA,CB\n1,2\n",
       "measured data 'm.csv' line 1: no column for the cumulative produced volume or the time (a "
       "header QCUM, VOLUME, BBL, TIME, HOURS or DATE); read with the separator ',', line 1 gives "
       "2 columns: 'CA', 'CB' (--separator sets the separator, --header-row N the header's line)"},
      {__LINE__, "QCUM,CD\n1,2\n",
       "measured data 'm.csv' line 1: no column for A, B or the cover tracer (a header CA, CB or "
       "CC, or a name of docs/guide/measured-data.md); read with the separator ',', line 1 gives "
       "2 columns: 'QCUM', 'CD' (--separator sets the separator, --header-row N the header's "
       "line)"},
      {__LINE__, "Well 7 tracer results\nTime [h];EtOAc\n1;2\n",
       "measured data 'm.csv' line 1: no column for the cumulative produced volume or the time (a "
       "header QCUM, VOLUME, BBL, TIME, HOURS or DATE); read with the separator ',', line 1 gives "
       "1 column: 'Well 7 tracer results' (--separator sets the separator, --header-row N the "
       "header's line)"},
      {__LINE__, "time,hours,CA\n",
       "measured data 'm.csv' line 1: columns 1 and 2 both name the time"},
      {__LINE__, "CC,methanol,QCUM\n",
       "measured data 'm.csv' line 1: columns 1 and 2 both name the concentration of the cover "
       "tracer"},
      {__LINE__, "Time (weeks),CA\n",
       "measured data 'm.csv' line 1 column 1 (Time (weeks)): the time's unit 'weeks' is not s, "
       "min, h or d (seconds, minutes, hours or days)"},
      // A volume in another unit is converted or refused, never read as bbl.
      {__LINE__, "Volume (acre-ft),CA\n",
       "measured data 'm.csv' line 1 column 1 (Volume (acre-ft)): the volume's unit 'acre-ft' is "
       "not bbl, m3, L, gal, ft3, Mbbl or MMbbl"},
      {__LINE__, "time,QSTEP,CA\n1,1,1\n",
       "measured data 'm.csv' line 1: column 2 (QSTEP) gives the volume of each row's step, which "
       "needs a volume column, not a time"},
      {__LINE__, "hours,CA\n24,1\n12,2\n",
       "measured data 'm.csv' line 3 column 1 (hours): the time does not increase (the row before "
       "has 24)"},
      {__LINE__, "days,CA\n1,1\n,2\n",
       "measured data 'm.csv' line 3 column 1 (days): the time is blank"},
      {__LINE__, "QCUM,CA,volume\n",
       "measured data 'm.csv' line 1: columns 1 and 3 both name the volume"},
      {__LINE__, "QCUM,CA\n", "measured data 'm.csv' line 1: no measured rows after the header"},
      {__LINE__, "QCUM,CA\n10,1\n20,1.5x\n",
       "measured data 'm.csv' line 3 column 2 (CA): '1.5x' is not a number"},
      {__LINE__, "QCUM, CB\n10,1e999\n",
       "measured data 'm.csv' line 2 column 2 (CB): '1e999' is not a number"},
      {__LINE__, "QCUM,CA\n10,1\n\n,2\n",
       "measured data 'm.csv' line 4 column 1 (QCUM): the volume is blank"},
      {__LINE__, "CA,QCUM\n1,10\n2,9\n",
       "measured data 'm.csv' line 3 column 2 (QCUM): the volume does not increase (the row "
       "before has 10)"},
      {__LINE__, "QCUM (m3),CA\n10,1\n5,2\n",  // shown in the file's own unit
       "measured data 'm.csv' line 3 column 1 (QCUM (m3)): the volume does not increase (the row "
       "before has 10)"},
      {__LINE__, "QCUM,CA\n10,1\n9.5,2\n",
       "measured data 'm.csv' line 3 column 1 (QCUM): the volume does not increase (the row "
       "before has 10)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The whole message is compared, so a change of its wording, line or column shows here;
    // failure_of checks the status as well.
    EXPECT_EQ(failure_of(c.text), c.message);
  }
}

TEST(MeasuredData, AFileThatCannotBeOpenedIsNamed) {
  const test::TempDir dir;
  // Nothing has been written under this name in the temporary directory, so opening it must fail.
  const std::string path = (dir.path() / "missing.csv").string();
  try {
    read_measured_file(path);
    FAIL();
  } catch (const Error& error) {
    // The end of the message is the system's own text for a missing file.
    EXPECT_EQ(std::string(error.what()),
              "measured data '" + path + "' cannot be opened: No such file or directory");
  }
  const auto file = dir.write("m.csv", "QCUM,CB\n10,x\n");
  try {
    read_measured_file(file.string());
    FAIL();
  } catch (const Error& error) {
    // For a file on disk the message gives the path as it was passed in, not just the file's name.
    EXPECT_EQ(std::string(error.what()),
              "measured data '" + file.string() + "' line 2 column 2 (CB): 'x' is not a number");
  }
}

// A response of 100,000 rows is read; one row more is refused at that row,
// before the rest of the file is split.
TEST(MeasuredData, RowsUpToTheMostAFitTakes) {
  // Builds a comment line, a header and the given number of rows. The volumes run 1, 2, 3 and so
  // on because the reader refuses an axis that does not increase, which would hide the limit being
  // tested.
  auto rows = [](int count) {
    std::string text = "# logger export\nQCUM,CA\n";
    for (int i = 1; i <= count; ++i) text += std::to_string(i) + ",1\n";
    return text;
  };
  // The limit is inclusive: 100,000 rows still pass.
  EXPECT_EQ(read(rows(100000)).points.size(), 100000u);
  // The header on line 2, so row 100,001 stands on line 100,003.
  EXPECT_EQ(failure_of(rows(100001) + "not even read,\n"),
            "measured data 'm.csv' line 100003: more than 100000 rows after the header, the most "
            "a fit takes (each costs it about 2 KB of memory): average neighbouring samples or "
            "keep every n-th");
}

}  // namespace
}  // namespace swctt
