// What the reader does with a laboratory's values, times and rows, and what
// it says about them.
#include <gtest/gtest.h>

#include <sstream>

#include "fit/data/measured_data.h"
#include "fit/data/time_axis.h"
#include "state/error.h"

namespace swctt {
namespace {

// Reads a text from memory under the name m.csv, which the expected messages repeat.
MeasuredData read(const std::string& text, const DataReadOptions& options = {}) {
  std::istringstream in(text);
  return read_measured_data(in, "m.csv", options);
}

// Returns the message of the Error, or 'no failure' when the text is read. No expected message has
// that wording, so an accepted text shows up in the comparison.
std::string failure_of(const std::string& text, const DataReadOptions& options = {}) {
  try {
    read(text, options);
  } catch (const Error& error) {
    return error.what();
  }
  return "no failure";
}

TEST(LaboratoryData, ValuesBelowTheDetectionLimitAreReadAsAsked) {
  const std::string text = "QCUM,CA,CB\n10,<0.5,ND\n20,2,< 1\n30,NA,3\n";
  struct Case {
    int line;
    BelowDetection as;
    // The CA of the first row and the CB of the second, both written with a limit in digits.
    std::optional<double> a0, b1;
    // Empty for the two choices that need a number for the limit; the loop branches on it.
    std::string note;
  };
  const Case cases[] = {
      {__LINE__, BelowDetection::kMissing, std::nullopt, std::nullopt, "read as missing"},
      {__LINE__, BelowDetection::kZero, 0.0, 0.0, "read as zero"},
      {__LINE__, BelowDetection::kHalf, 0.25, 0.5, ""},  // ND has no limit: refused below
      {__LINE__, BelowDetection::kLimit, 0.5, 1.0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    DataReadOptions options;
    options.below_detection = c.as;
    // Half and limit cannot give ND a value, so one such cell refuses the whole text.
    if (c.note.empty()) {
      EXPECT_EQ(failure_of(text, options),
                "measured data 'm.csv' line 2 column 3 (CB): 'ND' gives no detection limit for "
                "--below-detection half or limit: write it as '<LIMIT' (<0.5), or read it as "
                "missing or zero");
      options.below_detection = c.as;
      // The same limits with the ND replaced by 1, so that the conversion can be seen: half turns
      // '<0.5' into 0.25 and '< 1' into 0.5.
      const MeasuredData data = read("QCUM,CA,CB\n10,<0.5,1\n20,2,< 1\n", options);
      EXPECT_EQ(data.points[0].a, c.a0);
      EXPECT_EQ(data.points[1].b, c.b1);
      // The checks below expect the three rows of the text with ND and a note, neither of which
      // this branch has.
      continue;
    }
    const MeasuredData data = read(text, options);
    ASSERT_EQ(data.points.size(), 3u);  // a value missing drops the sample of its tracer only
    EXPECT_EQ(data.points[0].a, c.a0);
    EXPECT_EQ(data.points[1].b, c.b1);
    EXPECT_FALSE(data.points[2].a.has_value());  // NA is missing, not below the limit
    EXPECT_EQ(data.points[2].b, 3);
    // One note covers both tracers, with a count for each.
    ASSERT_EQ(data.notes.size(), 1u);
    EXPECT_EQ(data.notes[0], "3 values below the detection limit (CA 1, CB 2) " + c.note +
                                 " (--below-detection missing|zero|half|limit)");
  }
}

TEST(LaboratoryData, DateTimesCountFromTheProductionStart) {
  // Day first (a day above 12 tells), across midnight.
  const std::string text = "Date,CA\n18/03/2024 22:00,1\n19/03/2024 04:00,2\n";
  const MeasuredData first = read(text);
  EXPECT_TRUE(first.date_times);
  EXPECT_EQ(first.axis, MeasuredAxis::kDays);
  // Without a production start the first sample is time zero. The second comes six hours later,
  // 22:00 to 04:00, which is 0.25 day.
  EXPECT_NEAR(first.points[0].time, 0, 1e-12);
  EXPECT_NEAR(first.points[1].time, 0.25, 1e-9);
  ASSERT_EQ(first.notes.size(), 1u);
  EXPECT_EQ(first.notes[0],
            "the production start is taken to be the first sample's time, 2024-03-18 22:00 "
            "(line 2): give --production-start DATETIME when the well began producing before it");

  DataReadOptions options;
  options.production_start = "2024-03-18 16:00";
  // Not const, because place_on_volumes below changes the data in place.
  MeasuredData started = read(text, options);
  // The start lies six hours before the first sample, so both times move up by 0.25. Nothing is
  // assumed any more, and the note about the start is gone.
  EXPECT_NEAR(started.points[0].time, 0.25, 1e-9);
  EXPECT_NEAR(started.points[1].time, 0.5, 1e-9);
  EXPECT_TRUE(started.notes.empty());
  place_on_volumes(started, 500);  // 500 bbl/day: 125 and 250 bbl
  EXPECT_EQ(axis_text(started, 500),
            "column 1 (Date), dates and times, counted from the production start 2024-03-18 "
            "16:00, at QPTOT = 500 bbl/day");

  // Dates and clock times in two columns, as spreadsheets split them.
  const MeasuredData split = read("Date;Time;CA\n18.03.2024;22:00;1\n19.03.2024;04:00;2\n");
  // The dates alone would put the samples a whole day apart; 0.25 shows that the clock times were
  // added to them.
  EXPECT_NEAR(split.points[1].time, 0.25, 1e-9);
  ASSERT_FALSE(split.notes.empty());
  EXPECT_EQ(split.notes[0],
            "columns 1 (Date) and 2 (Time) are read together, as each sample's date and time");
  // The Time column has been used together with Date, so it must not be listed among the columns
  // without a role.
  EXPECT_TRUE(split.passed_over.empty());

  // Either order: the option decides.
  DataReadOptions mdy;
  // No number in these dates is above 12, so the column cannot settle the order and would be
  // refused without the option.
  mdy.date_order = DateOrder::kMonthDay;
  const MeasuredData us = read("Date,CA\n03/04/2024 07:00,1\n03/05/2024 07:00,2\n", mdy);
  EXPECT_NEAR(us.points[1].time, 1, 1e-9);  // 4 and 5 March
  mdy.date_order = DateOrder::kDayMonth;
  EXPECT_NEAR(read("Date,CA\n03/04/2024 07:00,1\n03/05/2024 07:00,2\n", mdy).points[1].time, 30,
              1e-9);  // 3 April and 3 May
}

TEST(LaboratoryData, DuplicateTimesAreAveragedOrRefused) {
  const std::string text = "hours,CA,CB\n1,2,\n1,4,6\n2,1,1\n3,1,1\n3,2,\n3,,2\n";
  const MeasuredData data = read(text);
  ASSERT_EQ(data.points.size(), 3u);
  EXPECT_EQ(data.points[0].a, 3);  // (2 + 4) / 2
  EXPECT_EQ(data.points[0].b, 6);  // the one value
  EXPECT_EQ(data.points[2].a, 1.5);
  EXPECT_EQ(data.points[2].b, 1.5);
  ASSERT_EQ(data.notes.size(), 1u);
  // The 5 rows are the two at hour 1 and the three at hour 3; the lines named are the first of
  // each group.
  EXPECT_EQ(data.notes[0],
            "5 rows at 2 times averaged, each tracer over the rows that hold it (from lines 2, 5; "
            "--duplicates refuse refuses them)");
  DataReadOptions refuse;
  refuse.duplicates = Duplicates::kRefuse;
  EXPECT_EQ(failure_of(text, refuse),
            "measured data 'm.csv' line 3 column 1 (hours): the time is the row before's (line 2): "
            "rows at the same time are refused (--duplicates refuse)");
}

TEST(LaboratoryData, WhatTheReaderPassedOverIsNoted) {
  const MeasuredData data = read(
      "Sample ID,QCUM,EtOAc,EtOH,Remarks\nS1,10,1,2,ok\nS2,20,1,2,ok,late,1\nS3,30,1,2\n"
      "S4,40,1,2,,\n");
  ASSERT_EQ(data.notes.size(), 2u);
  EXPECT_EQ(data.notes[0],
            "columns 1 (Sample ID), 5 (Remarks) passed over: no known role (give one with "
            "--columns)");
  // Trailing empty cells are no extra cells.
  EXPECT_EQ(data.notes[1],
            "line 3 has more cells than the header's 5: those beyond are passed over (a decimal "
            "comma in a comma-separated file splits a number in two)");
  // The columns are kept apart from the notes, in the same wording, so that missing_column_hint
  // can list them when a tracer is wanted later.
  EXPECT_EQ(data.passed_over, (std::vector<std::string>{"1 (Sample ID)", "5 (Remarks)"}));
  // A fit that needs B, without its column, names the columns passed over.
  const MeasuredData no_b = read("QCUM,EtOAc,Ethanol x,Remarks\n10,1,2,a\n");
  // 'Ethanol x' is not a known name, so CB has no column and the hint offers it as a candidate.
  // The text starts with a semicolon because it is made to follow another message.
  EXPECT_EQ(no_b.missing_column_hint(Tracer::kB),
            "; the measured data have no column for CB, and passed over columns 3 (Ethanol x), 4 "
            "(Remarks): name it as docs/guide/measured-data.md lists, or give its role with "
            "--columns 'HEADER=B'");
  // EtOAc was taken as CA, so there is nothing to hint at and the text is empty.
  EXPECT_EQ(no_b.missing_column_hint(Tracer::kA), "");
}

TEST(LaboratoryData, VolumesAndTimesInTheUnitsTheirHeadersGive) {
  struct Case {
    int line;
    std::string header;
    double bbl;  ///< of a cell of 3; the times at 500 bbl/day
  };
  // 1 bbl = 0.158987294928 m3 = 42 US gal; 1 ft3 = 0.028316846592 m3.
  const Case cases[] = {
      {__LINE__, "Volume (bbl)", 3},
      {__LINE__, "Volume (m3)", 3 / 0.158987294928},
      {__LINE__, "Cum. Vol. [m\xC2\xB3]", 3 / 0.158987294928},
      {__LINE__, "Volume (L)", 3e-3 / 0.158987294928},
      {__LINE__, "Volume (gal)", 3.0 / 42},
      {__LINE__, "Volume (ft3)", 3 * 0.028316846592 / 0.158987294928},
      {__LINE__, "Volume (Mbbl)", 3000},
      {__LINE__, "Time (d)", 1500},
      {__LINE__, "Time [h]", 62.5},
      {__LINE__, "Time (hr)", 62.5},
      {__LINE__, "Elapsed (min)", 500 * 3 / 1440.0},
      {__LINE__, "minutes", 500 * 3 / 1440.0},
      {__LINE__, "t (s)", 500 * 3 / 86400.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    MeasuredData data = read(c.header + ",CA\n3,1\n");
    // A time has no volume until a rate is given: 3 h is 3/24 day, and at 500 bbl/day that makes
    // 62.5 bbl. The rate does not change the volume headers, where the conversion of the unit
    // alone counts.
    place_on_volumes(data, 500);
    // The tolerance scales with the expected value, as these run from about 0.02 to 3000 bbl.
    EXPECT_NEAR(data.points[0].volume, c.bbl, 1e-12 * c.bbl);
  }
  MeasuredData metric = read("Volume (m3),CA\n3,1\n");
  EXPECT_EQ(axis_text(metric, 500),
            "column 1 (Volume (m3)), the cumulative produced volume in m3, converted to bbl");
  // A converted unit is worth telling the user; the plain QCUM column below, already in bbl, is
  // not.
  EXPECT_TRUE(axis_worth_telling(metric));
  EXPECT_FALSE(axis_worth_telling(read("QCUM,CA\n3,1\n")));
}

TEST(LaboratoryData, RefusalsNameTheLineTheColumnAndWhatToGive) {
  struct Case {
    int line;
    std::string text;
    std::string message;
  };
  // The order of day and month is settled over the whole column. In the first case no date has a
  // number above 12, and in the second two rows contradict each other. 31/04 has the form of a
  // date but April has 30 days, so its message differs from that of 'later'. NA is accepted as
  // missing in a tracer's column but refused as a volume, since a row without its place on the
  // axis cannot be used.
  const Case cases[] = {
      {__LINE__, "Date,CA\n04/03/2024 07:00,1\n05/03/2024 07:00,2\n",
       "measured data 'm.csv' line 2 column 1 (Date): the date '04/03/2024 07:00' may be day or "
       "month first, and no date of the column tells: give --date-order dmy or mdy"},
      {__LINE__, "Date,CA\n18/03/2024 07:00,1\n03/19/2024 07:00,2\n",
       "measured data 'm.csv' line 3 column 1 (Date): the date '03/19/2024 07:00' reads only "
       "month first (mdy), line 2's only day first (dmy): give --date-order dmy or mdy"},
      {__LINE__, "Date,CA\n31/04/2024 07:00,1\n",
       "measured data 'm.csv' line 2 column 1 (Date): '31/04/2024 07:00' is no date of the "
       "calendar"},
      {__LINE__, "Date,CA\n2024-03-18 07:00,1\nlater,2\n",
       "measured data 'm.csv' line 3 column 1 (Date): 'later' is not a date and time (2024-03-18 "
       "07:00, 2024-03-18T07:00:00, 18/03/2024 07:00)"},
      {__LINE__, "Date,CA\n2024-03-18 07:00,1\n2024-03-18 06:00,2\n",
       "measured data 'm.csv' line 3 column 1 (Date): the time does not increase (the row before "
       "has 2024-03-18 07:00)"},
      {__LINE__, "QCUM,CA\n10,1\n20,<x\n",
       "measured data 'm.csv' line 3 column 2 (CA): '<x' is not a number"},
      {__LINE__, "QCUM,CA\n10,1\nNA,2\n",
       "measured data 'm.csv' line 3 column 1 (QCUM): the volume is blank"},
      {__LINE__, "QCUM,Cover,MeOH\n10,1,2\n",
       "measured data 'm.csv' line 1: columns 2 and 3 both name the concentration of the cover "
       "tracer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(failure_of(c.text), c.message);
  }
  // Stands outside the table because its cases are read with the default options. A sample an hour
  // before the start would get a negative time.
  DataReadOptions start;
  start.production_start = "2024-03-18 08:00";
  EXPECT_EQ(failure_of("Date,CA\n2024-03-18 07:00,1\n", start),
            "measured data 'm.csv' line 2 column 1 (Date): 2024-03-18 07:00 is before the "
            "production start 2024-03-18 08:00");
}

}  // namespace
}  // namespace swctt
