// Whole reports checked line by line against the record layouts: the order of
// the records (empty lines included), the texts at their columns, and every
// number at its columns equal, to the digits shown, to the run's own value.
// Once a report passes, it is kept as a golden file; the golden comparison
// then guards every byte. Regenerate the golden files only after a change
// that is meant to alter reports:
//   SWCTT_UPDATE_GOLDEN=1 ./swctt_tests --gtest_filter='Golden*'
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "driver/driver.h"
#include "input/deck_reader.h"
#include "report/report.h"
#include "results/run_results.h"
#include "support/report_text.h"
#include "support/run_program.h"

namespace swctt {
namespace {

using test::report_lines;
using test::source_file;
using test::TempDir;

struct Run {
  std::string report;
  std::vector<DataSetResult> data_sets;
};

Run run_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  DeckReader reader(in, path.filename().string());
  StringReportOutput output;
  Report report(output);
  ResultsCollector results;
  auto s = std::make_unique<RunState>();
  run_deck(*s, reader, report, results);
  return {output.text(), results.data_sets()};
}

// Steps of a phase: the quotient truncated, plus one above a fraction of 0.5.
int steps(float duration, float dt) {
  const long double q = static_cast<long double>(duration) / dt;
  const long double whole = std::trunc(q);
  return static_cast<int>(q - whole > 0.5L ? whole + 1 : whole);
}

// Walks the report's lines in order, checking each against what the record
// catalogue says it holds.
class ReportWalker {
 public:
  explicit ReportWalker(const std::string& report) : lines_(report_lines(report)) {}

  void empty(int count = 1) {
    for (int i = 0; i < count; ++i) {
      ASSERT_LT(at_, lines_.size());
      EXPECT_EQ(lines_[at_], "") << "line " << at_ + 1;
      ++at_;
    }
  }

  // The next line, with `text` from `column` and `length` columns long.
  const std::string& line(std::size_t length, std::size_t column, const std::string& text) {
    static const std::string none;
    if (at_ >= lines_.size()) {
      ADD_FAILURE() << "report ends early, expected '" << text << "'";
      return none;
    }
    const std::string& l = lines_[at_++];
    EXPECT_EQ(l.size(), length) << "line " << at_ << ": " << l;
    EXPECT_EQ(l.substr(column - 1, text.size()), text) << "line " << at_ << ": " << l;
    EXPECT_EQ(l.substr(0, column - 1), std::string(std::min(column - 1, l.size()), ' '))
        << "line " << at_ << ": " << l;
    return l;
  }

  // A number field of `width` columns from `column`: it must show `value`
  // to the 6 or 7 significant digits a field can take. A first field of an
  // R15 or R20 line in exponent form has lost its last character to the
  // next field; its value is not compared.
  // An F field passes its `decimals`: it shows the value to half a unit of
  // its last decimal.
  static void number(const std::string& l, std::size_t column, std::size_t width, double value,
                     int decimals = -1) {
    const std::string field = l.substr(column - 1, width);
    const bool clipped = field.find('E') != std::string::npos && field.back() == ' ';
    if (clipped) return;
    char* end = nullptr;
    const double shown = std::strtod(field.c_str(), &end);
    EXPECT_NE(end, field.c_str()) << "no number in '" << field << "'";
    const double last_place = decimals < 0 ? 0 : 0.50001 * std::pow(10.0, -decimals);
    EXPECT_NEAR(shown, value, std::fabs(value) * 6e-6 + last_place + 1e-30) << "'" << field << "'";
  }

  // The line `offset` lines ahead of the next one; empty past the end.
  std::string ahead(std::size_t offset) const {
    return at_ + offset < lines_.size() ? lines_[at_ + offset] : std::string();
  }

  bool done() const { return at_ == lines_.size(); }
  std::size_t position() const { return at_; }

 private:
  std::vector<std::string> lines_;
  std::size_t at_ = 0;
};

void check_data_set(ReportWalker& w, const DataSetResult& d) {
  const DataSetInputs& in = d.inputs;
  const std::string& r1 = w.line(84, 1, "1");
  EXPECT_EQ(r1.substr(19, 5), "TINJ=");
  EXPECT_EQ(r1.substr(31, 11), "     TFLOW=");
  EXPECT_EQ(r1.substr(49, 11), "     TSOAK=");
  EXPECT_EQ(r1.substr(67, 10), "    TPROD=");
  ReportWalker::number(r1, 25, 7, in.TINJ, 3);
  ReportWalker::number(r1, 78, 7, in.TPROD, 3);
  w.empty(2);
  if (d.refused) {
    w.empty();
    w.line(44, 15, " NOT ENOUGH STORAGE FOR OUTPUT");
    return;
  }
  for (const LayerResult& layer : d.layers) {
    w.empty(2);
    const std::string& r2 = w.line(108, 20, "LAYER  NUMBER");
    EXPECT_EQ(r2.substr(49, 14), "FRACTION FLOW=");
    EXPECT_EQ(r2.substr(84, 17), "FRACTION PROD. = ");
    EXPECT_EQ(std::stoi(r2.substr(32, 3)), layer.inputs.LAYER);
    ReportWalker::number(r2, 64, 7, layer.inputs.FFLOW, 4);
    w.empty(2);
    const std::string& r3 = w.line(99, 20, "DELTA TAU = ");
    EXPECT_EQ(r3.substr(49, 7), "BETA = ");
    EXPECT_EQ(r3.substr(84, 6), "ALPHA=");
    ReportWalker::number(r3, 32, 8, layer.DTAU, 4);
    ReportWalker::number(r3, 57, 8, layer.BETA, 4);
    ReportWalker::number(r3, 91, 9, layer.ALPHA, 5);
    w.empty(2);
    const std::string& r4 = w.line(113, 20, "H = ");
    ReportWalker::number(r4, 24, 13, layer.inputs.H);
    ReportWalker::number(r4, 60, 13, layer.inputs.POR);
    EXPECT_EQ(r4.substr(84, 16), "RADIUS OF INV. =");
    ReportWalker::number(r4, 101, 13, layer.RINV);
    w.empty(2);
    w.line(42, 20, "FLOW RATES   (BBLS/DAY)");
    w.empty(2);
    const std::string& r6 = w.line(65, 10, "INJECTION = ");
    EXPECT_EQ(r6.substr(39, 13), "PRODUCTION = ");
    ReportWalker::number(r6, 22, 13, layer.QINJ);
    ReportWalker::number(r6, 53, 13, layer.QPROD);
    w.empty(2);
    ReportWalker::number(w.line(48, 20, "MIXING LENGTH = "), 36, 13, layer.inputs.XLMIX);
    w.empty(2);
    // Injection.
    w.empty(2);
    w.line(59, 45, "INJECTION PHASE");
    w.empty(2);
    w.line(31, 5, " BARRELS       MAT. BALANCE");
    const int ninj = steps(in.TFLOW, in.DT);
    for (int n = in.NPRINT; in.NPRINT > 0 && n <= ninj; n += in.NPRINT) {
      const std::string& r10 = w.line(35, 5, "");
      ReportWalker::number(r10, 5, 14, static_cast<double>(n) * in.DT * layer.QINJ);
    }
    // Soak.
    w.empty(2);
    const std::string& r11 = w.line(49, 20, "TRACER OUT TO CELL NUMBER");
    EXPECT_EQ(std::stoi(r11.substr(44, 5)), layer.front_cell);
    w.empty();
    w.line(49, 40, "SOAK PHASE");
    w.empty(2);
    const int nsoak = steps(in.TSOAK, in.DT);
    if (nsoak != 0) {
      w.line(30, 5, "TIME           MAT.BALANCE");
      for (int n = 5 * in.NPRINT; in.NPRINT > 0 && n <= nsoak; n += 5 * in.NPRINT) {
        ReportWalker::number(w.line(35, 5, ""), 5, 14, static_cast<float>(n * in.DT));
      }
    }
    // Production.
    w.empty(2);
    w.line(60, 45, "PRODUCTION PHASE");
    w.empty(2);
    w.line(66, 5, "TIME");
    for (const ProductionStep& step : layer.steps) {
      if (in.NPRINT <= 0 || step.step % in.NPRINT != 0) continue;
      const std::string& r15 = w.line(72, 5, "");
      ReportWalker::number(r15, 5, 13, step.TIME);
      ReportWalker::number(r15, 18, 12, step.BBLS);
      ReportWalker::number(r15, 30, 13, step.MBTOT);
      ReportWalker::number(r15, 45, 13, step.CA2Q);
      ReportWalker::number(r15, 60, 13, step.CB2Q);
    }
    w.empty(2);
    ASSERT_TRUE(layer.end.has_value());
    if (*layer.end == ProductionEnd::kTime) {
      w.line(28, 10, "END BECAUSE OF TIME");
    } else {
      w.line(35, 10, "END BECAUSE TRACER ALL OUT");
    }
  }
  // Cumulative results: the sums walked again here, rounded after each
  // addition as the program keeps them.
  w.empty();
  w.line(47, 30, "CUMULATIVE RESULTS");
  w.empty(2);
  w.line(98, 5,
         "BBLS.     CA(AVE)        CB(AVE)        CA*DELQ        CA*Q*DELQ      CB*DELQ"
         "        CB*Q*DELQ");
  w.empty();
  float suma = 0, sumb = 0, sumqa = 0, sumqb = 0;
  for (const ResponseStep& step : d.response) {
    suma += step.CAQ;
    sumb += step.CBQ;
    sumqa += step.CAQ * step.QCUM;
    sumqb += step.CBQ * step.QCUM;
    if (in.NPRINT <= 0 || step.step % in.NPRINT != 0) continue;
    const std::string& r20 = w.line(102, 5, "");
    ReportWalker::number(r20, 5, 13, step.QCUM);
    ASSERT_TRUE(step.CAAVE && step.CBAVE);
    ReportWalker::number(r20, 18, 12, *step.CAAVE);
    ReportWalker::number(r20, 30, 13, *step.CBAVE);
    ReportWalker::number(r20, 45, 13, suma);
    ReportWalker::number(r20, 60, 13, sumqa);
    ReportWalker::number(r20, 75, 13, sumb);
    ReportWalker::number(r20, 90, 13, sumqb);
  }
  w.empty(2);
  const std::string& r21 = w.line(73, 20, "CA*DELQ =");
  ReportWalker::number(r21, 29, 13, d.SUMA);
  EXPECT_EQ(r21.substr(49, 11), "CA*Q*DELQ =");
  ReportWalker::number(r21, 61, 13, d.SUMQA);
  w.empty(2);
  const std::string& r22 = w.line(73, 20, "CB*DELQ =");
  ReportWalker::number(r22, 29, 13, d.SUMB);
  ReportWalker::number(r22, 61, 13, d.SUMQB);
  w.empty(2);
  w.empty(2);
  const std::string& r23 = w.line(93, 30, "CALCULATED BETA =  ");
  ReportWalker::number(r23, 49, 13, d.calculated_beta);
  EXPECT_EQ(r23.substr(64, 4), "AT  ");
  ReportWalker::number(r23, 69, 13, d.response.back().QCUM);
  EXPECT_EQ(r23.substr(84, 9), "  BARRELS");
  w.empty(2);
  // Tail: which tracers could not be continued is not known here, so the
  // optional R24 / R25 are matched by their text.
  for (const char* tracer : {"CA", "CB"}) {
    const std::string text = std::string(tracer) + " CAN NOT BE ANALYTICALLY CONTINUED";
    if (w.ahead(2) == std::string(9, ' ') + text) {
      w.empty(2);
      w.line(45, 10, text);
      w.empty();
    }
  }
  if (!d.continued_beta) {
    w.empty();
    w.line(40, 10, "SOLUTION HAS NOT BEEN CONTINUED");
    w.empty();
    return;
  }
  w.empty(2);
  const std::string& r27 = w.line(81, 20, "QBAR A = ");
  ReportWalker::number(r27, 29, 13, *d.QBARA);
  EXPECT_EQ(r27.substr(59, 9), "QBAR B = ");
  ReportWalker::number(r27, 69, 13, *d.QBARB);
  w.empty(2);
  w.empty();
  const std::string& r28 = w.line(73, 15, "THE ANALYTICALLY CONTINUED VALUE OF BETA IS   ");
  ReportWalker::number(r28, 61, 13, *d.continued_beta);
  w.empty();
  w.empty();
  w.line(71, 20, "***  THIS VALUE ASSUMES THE TAIL IS EXPONENTIAL  ***");
  w.empty(2);
}

void check_report(const Run& run) {
  ReportWalker walker(run.report);
  for (const DataSetResult& d : run.data_sets) {
    SCOPED_TRACE(::testing::Message() << "data set " << d.number);
    check_data_set(walker, d);
  }
  EXPECT_TRUE(walker.done()) << "lines after the last record, from line " << walker.position() + 1;
}

const char* const kGoldenDecks[] = {"examples/two_layers.dat", "tests/e2e/decks/two_data_sets.dat"};

// Writes a golden file beside the old one, renames it into place and reads
// it back: an update that leaves no file, or a cut one, fails.
::testing::AssertionResult write_golden(const std::filesystem::path& golden,
                                        const std::string& report) {
  std::filesystem::path temporary = golden;
  temporary += ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << report;
    out.close();
    if (!out) return ::testing::AssertionFailure() << "could not write " << temporary;
  }
  std::error_code error;
  std::filesystem::rename(temporary, golden, error);
  if (error) {
    return ::testing::AssertionFailure()
           << "could not rename " << temporary << " to " << golden << ": " << error.message();
  }
  std::ifstream in(golden, std::ios::binary);
  std::ostringstream written;
  written << in.rdbuf();
  if (!in || written.str() != report) {
    return ::testing::AssertionFailure() << golden << " does not hold the report just written";
  }
  return ::testing::AssertionSuccess();
}

TEST(ReportStructure, EveryLineMatchesItsRecord) {
  for (const char* deck : kGoldenDecks) {
    SCOPED_TRACE(deck);
    check_report(run_file(source_file(deck)));
  }
}

TEST(Golden, ReportsStayByteForByte) {
  const bool update = std::getenv("SWCTT_UPDATE_GOLDEN") != nullptr;
  for (const char* deck : kGoldenDecks) {
    SCOPED_TRACE(deck);
    const std::string report = run_file(source_file(deck)).report;
    const auto golden =
        source_file("tests/e2e/golden") / (std::filesystem::path(deck).stem().string() + ".out");
    // An update writes the file, then meets the same comparison as a check.
    if (update) {
      ASSERT_TRUE(write_golden(golden, report));
    }
    std::ifstream in(golden, std::ios::binary);
    ASSERT_TRUE(in) << "missing golden file " << golden;
    std::ostringstream expected;
    expected << in.rdbuf();
    const auto want = report_lines(expected.str());
    const auto got = report_lines(report);
    for (std::size_t i = 0; i < std::min(want.size(), got.size()); ++i) {
      ASSERT_EQ(got[i], want[i]) << "first difference at line " << i + 1;
    }
    ASSERT_EQ(got.size(), want.size());
    EXPECT_EQ(report, expected.str());  // CR LF line ends included
  }
}

TEST(GoldenUpdate, ReplacesTheFileWithTheWholeReport) {
  const TempDir dir;
  dir.write("deck.out", "an older, longer report\r\n\r\n");
  const std::string report = "  line 1\r\n\r\n  line 3\r\n";
  ASSERT_TRUE(write_golden(dir.path() / "deck.out", report));
  EXPECT_EQ(dir.read("deck.out"), report);
  EXPECT_FALSE(dir.exists("deck.out.new"));

  // A folder that is not there: the update fails and says which file.
  const ::testing::AssertionResult missing = write_golden(dir.path() / "gone" / "deck.out", report);
  EXPECT_FALSE(missing);
  EXPECT_NE(std::string(missing.message()).find("deck.out.new"), std::string::npos)
      << missing.message();
}

}  // namespace
}  // namespace swctt
