// Measured data written in the shapes laboratories send them are read to the
// samples of a clean CSV file of the same data, and fitted to the same SOR.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "api/fit.h"
#include "fit/command/command.h"
#include "fit/data/rate_log.h"
#include "fit/data/time_axis.h"
#include "fit/model/forward_model.h"
#include "fit/model/model_response.h"
#include "output/number_text.h"
#include "state/error.h"
#include "support/run_program.h"
#include "support/synthetic_data.h"

namespace swctt {
namespace {

// The truth run of the validation deck is sampled at 23 times, and the samples are written once as
// a plain volume file and once in each laboratory shape. Every shape is read back, placed on
// volumes and compared with the plain file, first point by point and then by the SOR a fit gives.
// Two volume functions run through it all, a constant rate and a rate log, and the function that
// picks the samples must also be the one that places them. The last tests take the same kind of
// data through the command line, where options, printed lines and error messages are checked.
constexpr double kQPTOT = 500;  // the validation deck's production rate, bbl/day
// The loop in samples_of turns index k into 3 * (k + 1) hours, so k = 0 is 3 h and k = 22 is 69 h.
// The cells without a value and the special rows of the duplicate shape are chosen by this index.
constexpr int kSamples = 23;    // every 3 hours from 3 to 69 hours

// A sample as the laboratory reports it: its time and the concentrations in
// six digits; none where it reported no value.
struct Sample {
  int hours = 0;
  // The text is kept, not a number, so that every shape and the clean file write the very same
  // digits and the values read back can be compared exactly.
  std::optional<std::string> a, b;
};

// 6 significant digits, as a laboratory reports them.
std::string reported(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

// Cells a laboratory leaves without a value: A's first two samples and B's
// last (the clean file leaves them blank; the shapes write them as their
// exports do).
bool without_a(int k) { return k < 2; }
// Counted from kSamples so that it stays the last row if the number of samples changes; today it
// is k = 22, the sample at 69 hours.
bool without_b(int k) { return k == kSamples - 1; }

// The truth run's response at the sample volumes `volume(hours)`.
std::vector<Sample> samples_of(const std::function<double(double)>& volume) {
  // Runs the model once and reads A and B off its response. The volume function decides only where
  // the response is read, so samples taken with one function belong in a file placed by the same
  // one.
  const DeckValues truth = validation_deck(200);
  ForwardModel model;
  const DataSetResult run = model.run(truth);
  // The second pointer is the cover tracer's run; it is null because only A and B are read here.
  // The response points at `run`, which therefore has to outlive both tracer models.
  const ModelResponse response{&run, nullptr};
  const TracerModel a(response, {}, Tracer::kA), b(response, {}, Tracer::kB);
  std::vector<Sample> samples;
  for (int k = 0; k < kSamples; ++k) {
    Sample s;
    s.hours = 3 * (k + 1);
    const double v = volume(s.hours);
    // A skipped value leaves the optional empty, and each writer later chooses how its export
    // spells that gap.
    if (!without_a(k)) s.a = reported(a.at(v));
    if (!without_b(k)) s.b = reported(b.at(v));
    samples.push_back(s);
  }
  return samples;
}

// Barrels after `hours` at the constant rate: 3 h gives 62.5 and 69 h gives 1437.5.
double at_the_deck_rate(double hours) { return hours / 24.0 * kQPTOT; }

// The rate log of the rate-log shape: 400 bbl/day at the start, 600 a day
// later, linear between and held after: the volume is 400 t + 100 t^2 in
// the first day, 500 + 600 (t - 1) after it (t in days).
const char* const kRateLog = "Time (h),Rate (bbl/d)\n0,400\n24,600\n";
// The integral of the logged rate, 400 + 200 t on the first day. Both branches give 500 bbl at t =
// 1, so the curve has no jump. At 3 h it gives 51.5625 bbl and at 69 h 1625, against 62.5 and
// 1437.5 at the constant rate; the two functions agree only at the start and at 24 h.
double by_the_rate_log(double hours) {
  const double t = hours / 24.0;
  return t <= 1 ? 400 * t + 100 * t * t : 500 + 600 * (t - 1);
}

std::string cell(const std::optional<std::string>& value, const std::string& missing = "") {
  return value ? *value : missing;
}

// Replaces every point in the text, so it suits a whole row only when the row's separator is not a
// comma.
std::string with_decimal_comma(std::string text) {
  for (char& c : text) c = c == '.' ? ',' : c;
  return text;
}

// "2024-03-18 07:00" plus `hours`, written day first.
std::string day_first(int hours) {
  // Hours past midnight carry into the day: 18 h gives h = 25, written as 19/03/2024 01:00. The
  // last sample, 69 h, gives h = 76 and 21/03/2024 04:00, so the month never has to change.
  const int h = 7 + hours;
  char text[40];
  std::snprintf(text, sizeof text, "%02d/03/2024 %02d:%02d", 18 + h / 24, h % 24, 0);
  return text;
}

// The same, ISO with a T and a zone.
std::string iso(int hours) {
  const int h = 7 + hours;
  char text[40];
  std::snprintf(text, sizeof text, "2024-03-%02dT%02d:00:00Z", 18 + h / 24, h % 24);
  return text;
}

// `volume` must be the function the samples were taken with; otherwise the concentrations would
// stand beside volumes they do not belong to.
std::string clean_csv(const std::vector<Sample>& samples, double (*volume)(double)) {
  std::string text = "QCUM,CA,CB\n";
  for (const Sample& s : samples) {
    text += double_text(volume(s.hours)) + "," + cell(s.a) + "," + cell(s.b) + "\n";
  }
  return text;
}

// One way of writing the samples, with the options needed to read it back. `line` is where the
// shape is listed, so that a failure inside the loops points to its entry.
struct Shape {
  int line;
  std::string what;
  std::function<std::string(const std::vector<Sample>&)> write;
  DataReadOptions options = {};
  bool rate_log = false;  ///< placed by kRateLog
};

// Each writer produces a complete file from the samples it is given, header included. Only the
// notation may differ between shapes: the points read from them must equal the clean file's in
// number, order and value.
std::vector<Shape> shapes() {
  std::vector<Shape> shapes;
  shapes.push_back({__LINE__, "semicolons and decimal commas", [](const std::vector<Sample>& s) {
                      std::string text = "Volume (bbl);CA;CB\n";
                      for (const Sample& x : s) {
                        // The whole row is converted at once, volume included, which works because
                        // the cells are already joined by semicolons.
                        text += with_decimal_comma(double_text(at_the_deck_rate(x.hours)) + ";" +
                                                   cell(x.a) + ";" + cell(x.b)) +
                                "\n";
                      }
                      return text;
                    }});
  DataReadOptions title;
  // Lines are counted as they stand in the file: the title is 1, the comment 2 and the header 3,
  // so the comment line counts too.
  title.header_row = 3;
  shapes.push_back({__LINE__, "a byte-order mark, a title row, a comment and CR LF",
                    [](const std::vector<Sample>& s) {
                      // The escape \xBF may be followed directly by the title only because W is
                      // not a hexadecimal digit; a title starting with A to F would be swallowed
                      // into the escape.
                      std::string text =
                          "\xEF\xBB\xBFWell 7-12 SWCTT, laboratory results\r\n# exported by "
                          "LIMS\r\nQCUM,CA,CB\r\n";
                      for (const Sample& x : s) {
                        text += double_text(at_the_deck_rate(x.hours)) + "," + cell(x.a) + "," +
                                cell(x.b) + "\r\n";
                      }
                      return text;
                    },
                    title});
  shapes.push_back(
      {__LINE__, "tabs, the laboratory's names and text columns", [](const std::vector<Sample>& s) {
         std::string text = "Sample ID\tCum. Vol. (bbl)\tEtOAc (mg/L)\tEtOH (mg/L)\tRemarks\n";
         for (const Sample& x : s) {
           // The remark holds a comma on purpose: split at commas instead of tabs, the row would
           // fall into the wrong cells. The first and last columns are text that must not be taken
           // for measurements.
           text += "S-" + std::to_string(x.hours) + "\t" + double_text(at_the_deck_rate(x.hours)) +
                   "\t" + cell(x.a, "NA") + "\t" + cell(x.b, "-") + "\tok, filtered\n";
         }
         return text;
       }});
  shapes.push_back({__LINE__, "values below the detection limit", [](const std::vector<Sample>& s) {
                      std::string text = "QCUM,CA,CB\n";
                      for (std::size_t k = 0; k < s.size(); ++k) {
                        // Three spellings of a value below the limit: A has <0.01 in the first row
                        // and ND in the second, B has < DL in the last. All have to read as the
                        // blanks of the clean file, which is the result with the default options.
                        text += double_text(at_the_deck_rate(s[k].hours)) + "," +
                                cell(s[k].a, k == 0 ? "<0.01" : "ND") + "," + cell(s[k].b, "< DL") +
                                "\n";
                      }
                      return text;
                    }});
  DataReadOptions start;
  // The start is given in ISO form while the rows are day first, and the next shape does the
  // reverse, so the two notations have to be understood independently. The days run from 18 to 21,
  // which cannot be months, so no date order needs to be given.
  start.production_start = "2024-03-18T07:00";
  shapes.push_back({__LINE__, "date-times, day first",
                    [](const std::vector<Sample>& s) {
                      std::string text = "Sample date,CA,CB\n";
                      for (const Sample& x : s) {
                        text += day_first(x.hours) + "," + cell(x.a) + "," + cell(x.b) + "\n";
                      }
                      return text;
                    },
                    start});
  DataReadOptions dmy_start;
  dmy_start.production_start = "18/03/2024 07:00";
  shapes.push_back({__LINE__, "ISO date-times under a time header",
                    [](const std::vector<Sample>& s) {
                      // The header alone suggests elapsed time; the cells show that these are
                      // date-times, to be counted from the production start.
                      std::string text = "Time,CA,CB\n";
                      for (const Sample& x : s) {
                        text += iso(x.hours) + "," + cell(x.a) + "," + cell(x.b) + "\n";
                      }
                      return text;
                    },
                    dmy_start});
  shapes.push_back({__LINE__, "minutes", [](const std::vector<Sample>& s) {
                      std::string text = "Time [min],CA,CB\n";
                      for (const Sample& x : s) {
                        // 3 h is written as 180 and 69 h as 4140; the unit stands only in the
                        // header's brackets.
                        text +=
                            std::to_string(60 * x.hours) + "," + cell(x.a) + "," + cell(x.b) + "\n";
                      }
                      return text;
                    }});
  shapes.push_back({__LINE__, "cubic metres", [](const std::vector<Sample>& s) {
                      std::string text = "Cum. Vol. (m3),CA,CB\n";
                      for (const Sample& x : s) {
                        // 1 bbl = 0.158987294928 m3
                        text += double_text(at_the_deck_rate(x.hours) * 0.158987294928) + "," +
                                cell(x.a) + "," + cell(x.b) + "\n";
                      }
                      return text;
                    }});
  shapes.push_back({__LINE__, "duplicate times", [](const std::vector<Sample>& s) {
                      std::string text = "hours,CA,CB\n";
                      for (std::size_t k = 0; k < s.size(); ++k) {
                        const std::string t = std::to_string(s[k].hours);
                        // The file has 25 rows for 23 samples: the one at 15 h is split over two
                        // rows, each with one blank cell, and the one at 30 h is repeated. Both
                        // indices lie away from the rows with missing values, so the merged points
                        // are complete.
                        if (k == 4) {
                          // A and B analysed from two bottles of one sample.
                          text.append(t).append(",").append(cell(s[k].a)).append(",\n");
                          text.append(t).append(",,").append(cell(s[k].b)).append("\n");
                        } else if (k == 9) {
                          // The same sample twice: its mean is itself.
                          for (int twice = 0; twice < 2; ++twice) {
                            text += t + "," + cell(s[k].a) + "," + cell(s[k].b) + "\n";
                          }
                        } else {
                          text += t + "," + cell(s[k].a) + "," + cell(s[k].b) + "\n";
                        }
                      }
                      return text;
                    }});
  shapes.push_back({__LINE__,
                    "a rate log",
                    [](const std::vector<Sample>& s) {
                      std::string text = "Time (h),CA,CB\n";
                      for (const Sample& x : s) {
                        // The rows hold times alone, so nothing in this file tells which rate
                        // applies; the flag set below selects the log and the samples taken with
                        // it.
                        text += std::to_string(x.hours) + "," + cell(x.a) + "," + cell(x.b) + "\n";
                      }
                      return text;
                    },
                    {},
                    true});
  return shapes;
}

MeasuredData read(const std::string& text, const DataReadOptions& options = {}) {
  std::istringstream in(text);
  return read_measured_data(in, "m.csv", options);
}

// The shape read and placed as the command places it.
MeasuredData read_shape(const Shape& shape, const std::vector<Sample>& samples) {
  // Shapes that already give volumes go through the placing step as well, as in the command, and
  // must come out with those volumes intact. The clean file is only read, since its column holds
  // volumes from the outset.
  MeasuredData data = read(shape.write(samples), shape.options);
  if (shape.rate_log) {
    place_on_volumes(data, produced_volumes(read_rate_log(kRateLog, "rates.csv", {})));
  } else {
    place_on_volumes(data, kQPTOT);
  }
  return data;
}

TEST(LaboratoryShapes, ReadToTheSamplesOfTheCleanFile) {
  // Both sample sets are made once, outside the loop, because each needs a model run.
  const std::vector<Sample> at_rate = samples_of(at_the_deck_rate);
  const std::vector<Sample> logged = samples_of(by_the_rate_log);
  for (const Shape& shape : shapes()) {
    SCOPED_TRACE(::testing::Message() << "line " << shape.line << ": " << shape.what);
    const std::vector<Sample>& samples = shape.rate_log ? logged : at_rate;
    const MeasuredData clean =
        read(clean_csv(samples, shape.rate_log ? by_the_rate_log : at_the_deck_rate));
    const MeasuredData data = read_shape(shape, samples);
    // Fatal, because the loop below indexes both lists with the same i.
    ASSERT_EQ(data.points.size(), clean.points.size());
    EXPECT_TRUE(data.has_a && data.has_b && !data.has_c);
    for (std::size_t i = 0; i < data.points.size(); ++i) {
      SCOPED_TRACE(i);
      const MeasuredPoint &p = data.points[i], &q = clean.points[i];
      // Units converted round at 1e-16; date-times are counted in days since
      // 1970, whose last bit is 3.6e-12 days (2e-11 of the first sample's 3 h).
      EXPECT_NEAR(p.volume, q.volume, 1e-10 * q.volume);
      // Compared exactly, since the same six digits are parsed in both files; the mean of two
      // equal numbers is exact too, so the repeated sample keeps its value.
      EXPECT_EQ(p.a, q.a);
      EXPECT_EQ(p.b, q.b);
    }
  }
}

// Fits from a start with SOR and RATEK moved off and returns the first fitted value, so it relies
// on SOR leading the spec's default list of free values. A fit that does not converge marks the
// test as failed but still returns its value.
double fitted_sor(MeasuredData data) {
  DeckValues start = validation_deck(200);
  start.layers[0].SOR = 0.1f;
  start.layers[0].RATEK = 0.05f;
  FitSpec spec;
  spec.deck_name = "base.dat";
  // The name has to be copied before `data` is moved into the fit below.
  spec.data_name = data.name;
  const FitOutcome outcome = fit_data_set(spec, start, std::move(data)).outcome;
  EXPECT_TRUE(outcome.fit->converged);
  return outcome.fit->values[0].value;
}

TEST(LaboratoryShapes, GiveTheSameFittedSorAsTheCleanFile) {
  const std::vector<Sample> at_rate = samples_of(at_the_deck_rate);
  const std::vector<Sample> logged = samples_of(by_the_rate_log);
  const double clean = fitted_sor(read(clean_csv(at_rate, at_the_deck_rate)));
  // The two clean fits use samples at different volumes, so their results may differ slightly;
  // each shape is held to the clean fit of its own set.
  const double clean_logged = fitted_sor(read(clean_csv(logged, by_the_rate_log)));
  // The samples are the truth's in six digits: the fit finds SOR = 0.25.
  EXPECT_NEAR(clean, 0.25, 1e-4);
  for (const Shape& shape : shapes()) {
    SCOPED_TRACE(::testing::Message() << "line " << shape.line << ": " << shape.what);
    const std::vector<Sample>& samples = shape.rate_log ? logged : at_rate;
    EXPECT_NEAR(fitted_sor(read_shape(shape, samples)), shape.rate_log ? clean_logged : clean,
                1e-9);
  }
}

// The command reads the data with its options, places them by a rate log,
// and says so; a wrong option is a usage error naming it.
class LaboratoryCommand : public ::testing::Test {
 protected:
  // The samples are taken at the rate log's volumes, so the file is consistent with the deck's
  // physics only when --rates is given. The gaps go through the decimal comma as well: A's first
  // two cells read <0,01.
  void SetUp() override {
    DeckValues start = validation_deck(200);
    start.layers[0].SOR = 0.1f;
    start.layers[0].RATEK = 0.05f;
    deck_ = dir_.write("base.dat", deck_text(start));
    std::string hours = "Time (h);EtOAc;EtOH\n";
    for (const Sample& x : samples_of(by_the_rate_log)) {
      hours += std::to_string(x.hours) + ";" + with_decimal_comma(cell(x.a, "<0.01")) + ";" +
               with_decimal_comma(cell(x.b, "ND")) + "\n";
    }
    data_ = dir_.write("m.csv", hours);
    rates_ = dir_.write("rates.csv", kRateLog);
  }
  // Returns the status and leaves the message in err_ whether the command reports a failure itself
  // or throws, so the tests check both in one way. The streams are emptied first because a test
  // may call this more than once.
  int run(std::vector<std::string> args) {
    out_.str("");
    err_.str("");
    // The fixed arguments go in front, so a test's own options come last on the command line.
    args.insert(args.begin(), {"--deck", deck_.string(), "--data", data_.string(), "--out",
                               (dir_.path() / "well").string()});
    try {
      return run_fit_command(args, out_, err_);
    } catch (const Error& error) {
      err_ << error.what();
      return error.status();
    }
  }
  test::TempDir dir_;
  std::filesystem::path deck_, data_, rates_;
  std::ostringstream out_, err_;
};

TEST_F(LaboratoryCommand, ARateLogPlacesTheSamplesAndTheFirstLinesSaySo) {
  ASSERT_EQ(run({"--rates", rates_.string()}), 0) << err_.str();
  // Copied because the second run below empties out_.
  const std::string out = out_.str();
  EXPECT_NE(out.find("the rows stand at column 1 (Time (h)), hours since the production start, at "
                     "the volumes of the rate log '" +
                     rates_.string() + "' (2 rates, linear between entries)\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("measured data: 3 values below the detection limit (CA 2, CB 1) read as "
                     "missing"),
            std::string::npos)
      << out;
  const nlohmann::json json = nlohmann::json::parse(dir_.read("well-fit.json"));
  EXPECT_EQ(json["axis"]["placed_by"],
            "the rate log '" + rates_.string() + "' (2 rates, linear between entries)");
  // The same samples at t x QPTOT stand elsewhere, and fit to another SOR.
  const double by_log = json["parameters"][0]["value"].get<double>();
  ASSERT_EQ(run({}), 0) << err_.str();
  EXPECT_NE(out_.str().find("at QPTOT = 500 bbl/day"), std::string::npos);
  const double by_rate =
      nlohmann::json::parse(dir_.read("well-fit.json"))["parameters"][0]["value"].get<double>();
  // Shows that the log really moved the samples: without it the one at 3 h stands at 62.5 bbl
  // instead of 51.5625.
  EXPECT_GT(std::abs(by_log - by_rate), 1e-3);
}

TEST_F(LaboratoryCommand, WrongReadingOptionsAndMissingColumnsAreNamed) {
  struct Case {
    int line;
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  // Status 2 goes with an option whose value cannot be accepted, status 1 with a file that cannot
  // be opened or data that cannot support the fit.
  const Case cases[] = {
      {__LINE__, {"--separator", "|"}, 2, "--separator: '|' is not one of ',', ';' or 'tab'"},
      {__LINE__, {"--header-row", "0"}, 2, "--header-row: '0' is not a line number from 1"},
      {__LINE__,
       {"--below-detection", "drop"},
       2,
       "--below-detection: 'drop' is not one of missing, zero, half or limit"},
      {__LINE__, {"--date-order", "ymd"}, 2, "--date-order: 'ymd' is not one of dmy or mdy"},
      {__LINE__,
       {"--duplicates", "keep"},
       2,
       "--duplicates: 'keep' is not one of average or refuse"},
      {__LINE__,
       {"--production-start", "noon"},
       2,
       "--production-start: 'noon' is not a date and time (2024-03-18 07:00, "
       "2024-03-18T07:00:00, 18/03/2024 07:00)"},
      {__LINE__,
       {"--rates", "missing.csv"},
       1,
       "rate log 'missing.csv' cannot be opened: No such file or directory"},
      // The alcohol under a name the reader does not know: the cause, not a symptom.
      {__LINE__,
       {"--columns", "EtOH=none"},
       1,
       "'RATEK' cannot be fitted without measured values of B: the reaction rate is read from "
       "the product it makes; the measured data have no column for CB, and passed over column 3 "
       "(EtOH): name it as docs/guide/measured-data.md lists, or give its role with --columns "
       "'HEADER=B'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(run(c.args), c.status);
    // A part of the text is enough, so a message may carry a prefix before the words that name the
    // option or the cause.
    EXPECT_NE(err_.str().find(c.message), std::string::npos) << err_.str();
  }
}

}  // namespace
}  // namespace swctt
