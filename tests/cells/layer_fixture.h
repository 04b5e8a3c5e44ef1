#pragma once

// A hand-set run state for the phase tests: deck values of one layer, the
// driver's layer start applied, and helpers that read the report back.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver/layer_start.h"
#include "report/report.h"
#include "report/report_output.h"
#include "state/observer.h"
#include "state/run_state.h"
#include "support/report_text.h"

namespace swctt::cells_testing {

/// Deck values of a plain layer: 100 bbl/day in and out, a slug of half a
/// day in one day of injection, DT = 0.01 day (DTAU = 0.447 at both rates,
/// so the band spreads over a dozen cells), BETA = 0.75. Call start() after
/// changing what a test needs.
inline RunState plain_layer() {
  RunState s{};
  s.data_set_number = 1;
  s.LAYER = 1;
  s.RW = 0.3f;
  s.QITOT = 100.0f;
  s.QPTOT = 100.0f;
  s.DT = 0.01f;
  s.TINJ = 0.5f;
  s.TFLOW = 1.0f;
  s.TSOAK = 0.5f;
  s.TPROD = 4.0f;
  s.PARTK = 3.0f;
  s.CINJ = 1.0f;
  s.NPRINT = 0;
  s.H = 10.0f;
  s.POR = 0.25f;
  s.XLMIX = 1.0f;
  s.SOR = 0.2f;
  s.RATEK = 0.2f;
  s.FFLOW = 1.0f;
  s.FPROD = 1.0f;
  s.LAST = 1;
  return s;
}

/// The driver's layer start: clears the cells, sets the window, derives the
/// scaled quantities of the injection rate.
inline void start(RunState& s) { start_layer(s); }

using test::report_lines;

/// How many lines contain `needle`.
inline int count_lines_with(const std::string& text, std::string_view needle) {
  int count = 0;
  for (const std::string& line : report_lines(text)) {
    if (line.find(needle) != std::string::npos) ++count;
  }
  return count;
}

/// The lines that follow the first line containing `heading`, up to the
/// first empty line: the progress lines under a column heading.
inline std::vector<std::string> lines_under(const std::string& text, std::string_view heading) {
  std::vector<std::string> lines = report_lines(text);
  std::vector<std::string> under;
  bool found = false;
  for (const std::string& line : lines) {
    if (found) {
      if (line.empty()) break;
      under.push_back(line);
    } else if (line.find(heading) != std::string::npos) {
      found = true;
    }
  }
  return under;
}

using test::field_value;

/// A print-interval case: NPRINT and the steps whose progress lines appear.
struct PrintCase {
  int line;
  std::int32_t NPRINT;
  std::vector<int> printed_steps;
};

/// Checks that `lines` are the progress lines of `printed_steps`, in order:
/// the field in columns first..last shows the printed step N times
/// `per_step` (a time or a volume), to 1e-5 (a G field shows 6 or 7 digits).
inline void expect_progress_lines(const std::vector<std::string>& lines,
                                  const std::vector<int>& printed_steps, double per_step, int first,
                                  int last) {
  ASSERT_EQ(lines.size(), printed_steps.size());
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const double expected = printed_steps[k] * per_step;
    EXPECT_NEAR(field_value(lines[k], first, last), expected, 1e-5 * expected) << lines[k];
  }
}

/// Column headings that the phase records write (their texts, used to find
/// the progress lines under them).
inline constexpr std::string_view kInjectionColumns = "MAT. BALANCE";  // R9 (and R14)
inline constexpr std::string_view kSoakColumns = "MAT.BALANCE";        // R12
inline constexpr std::string_view kProductionColumns = "CA(2)*Q";      // R14

/// What production showed its observer.
struct ProductionStep {
  std::int32_t NLAST, NFRONT, ISTART, INEXT;
  float TIME, BBLS, MBIN, MBTOT, CA2Q, CB2Q, CUMA, CUMB;
};

/// Records every production step and how the phase ended.
class RecordingObserver final : public LayerObserver {
 public:
  void on_production_step(const RunState& s) override {
    steps.push_back({s.NLAST, s.NFRONT, s.ISTART, s.INEXT, s.TIME, s.BBLS, s.MBIN, s.MBTOT, s.CA2Q,
                     s.CB2Q, s.CUMA, s.CUMB});
  }
  /// The end that the production phase returned.
  void ended(ProductionEnd how) {
    ++ends;
    end = how;
  }

  std::vector<ProductionStep> steps;
  int ends = 0;
  ProductionEnd end = ProductionEnd::kTime;
};

/// A report kept in memory.
struct MemoryReport {
  StringReportOutput output;
  Report report{output};
  const std::string& text() const { return output.text(); }
};

}  // namespace swctt::cells_testing
