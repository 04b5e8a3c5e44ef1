// The data-set and layer loops: the storage check, the shifted reading after
// a refused data set, and the layer start's derived quantities and stops.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "driver/driver.h"
#include "driver/layer_start.h"
#include "input/deck_reader.h"
#include "report/report.h"
#include "state/error.h"
#include "state/observer.h"
#include "state/run_state.h"

namespace swctt {
namespace {

struct DeckRun {
  std::unique_ptr<RunState> state = std::make_unique<RunState>();
  std::string report;
  std::string failure;  // empty when the deck ran to its end
};

DeckRun run_text(const std::string& deck_text) {
  DeckRun run;
  std::istringstream in(deck_text);
  DeckReader deck(in, "test.dat");
  StringReportOutput output;
  Report report(output);
  RunObserver observer;
  try {
    run_deck(*run.state, deck, report, observer);
  } catch (const Error& error) {
    run.failure = error.what();
  }
  run.report = output.text();
  return run;
}

// R1 written for the given F7.3 texts, then two empty lines.
std::string r1(const char* tinj, const char* tflow, const char* tsoak, const char* tprod) {
  return std::string("1                  TINJ=") + tinj + "     TFLOW=" + tflow +
         "     TSOAK=" + tsoak + "    TPROD=" + tprod + "\r\n\r\n\r\n";
}

// R30: an empty line, then the message from column 15 (its own leading blank
// makes 15 blanks in front of "NOT").
const std::string kR30 = "\r\n               NOT ENOUGH STORAGE FOR OUTPUT\r\n";

TEST(StorageCheck, RefusedDataSetsLeaveTheirLaterLayersUnread) {
  // The first data set needs 500.2 / 0.5 = 1000.4 production steps: refused
  // at its first layer, so its second layer's record 1 becomes the next
  // deck record 1 (RW = 2, QITOT = 8, QPTOT = 0.2, DT = 0.5), its record 2
  // the next deck record 2, which takes TPROD from the following line.
  const auto run = run_text(
      "0.25 500 500 0.5\n"
      "0.5 1.0 5.0 500.2\n"
      "4 100\n"
      "10 1\n"
      "1 10 0.25 0.5 0.2 0.1\n"
      "0.6 0.6 0\n"
      "2 8 0.2 0.5 0.25 0.1\n"
      "0.4 0.4 1\n"
      "600 remark: the second data set's TPROD\n"
      "4 100\n"
      "10 0\n"
      "1 10 0.25 0.5 0.2 0.1\n"
      "1 1 1\n");
  EXPECT_EQ(run.failure, "");
  EXPECT_EQ(run.report, r1("   .500", "  1.000", "  5.000", "500.200") + kR30 +
                            r1("   .400", "   .400", "  1.000", "600.000") + kR30);
  EXPECT_EQ(run.state->data_set_number, 2);
  EXPECT_FLOAT_EQ(run.state->RW, 2.0f);
  EXPECT_FLOAT_EQ(run.state->QPTOT, 0.2f);
}

TEST(StorageCheck, ADataSetThatEndsTheDeckAfterMoreFailsAtTheEnd) {
  const auto run = run_text(
      "0.25 500 500 0.5\n"
      "0.5 1.0 5.0 600\n"
      "4 100\n"
      "10 1\n"
      "1 10 0.25 0.5 0.2 0.1\n"
      "0.6 0.6 1\n");
  EXPECT_EQ(run.report, r1("   .500", "  1.000", "  5.000", "600.000") + kR30);
  EXPECT_NE(run.failure.find("deck 'test.dat'"), std::string::npos) << run.failure;
}

TEST(StorageCheck, AZeroTimeStepStopsTheDataSet) {
  const auto run = run_text(
      "0.25 500 500 0\n"
      "0.5 1.0 5.0 3\n"
      "4 100\n"
      "10 0\n"
      "1 10 0.25 0.5 0.2 0.1\n"
      "1 1 1\n");
  EXPECT_EQ(run.failure, "data set 1: the time step DT is 0");
  EXPECT_EQ(run.report, r1("   .500", "  1.000", "  5.000", "  3.000"));
}

// A state as the deck reader leaves it for one layer: 500 bbl/day into a
// 10 ft layer of porosity 0.25 with SOR 0.2.
RunState layer_deck_values() {
  RunState s{};
  s.data_set_number = 1;
  s.RW = 0.25f;
  s.QITOT = 500;
  s.QPTOT = 400;
  s.DT = 0.01f;
  s.TFLOW = 1;
  s.PARTK = 4;
  s.CINJ = 100;
  s.LAYER = 3;
  s.H = 10;
  s.POR = 0.25f;
  s.XLMIX = 0.5f;
  s.SOR = 0.2f;
  s.RATEK = 0.1f;
  s.FFLOW = 0.5f;
  s.FPROD = 0.5f;
  return s;
}

TEST(LayerStart, DerivesTheScaledQuantities) {
  RunState s = layer_deck_values();
  s.CA[7] = 3;
  s.CBN[250] = 2;
  s.NFRONT = 9;
  start_layer(s);
  EXPECT_EQ(s.CA[7], 0);
  EXPECT_EQ(s.CBN[250], 0);
  EXPECT_EQ(s.CAN[1], 100);
  EXPECT_EQ(s.NFRONT, 0);
  EXPECT_EQ(s.ISTART, 2);
  EXPECT_EQ(s.INEXT, 2);
  EXPECT_EQ(s.EPS, 1.0e-7f);
  EXPECT_EQ(s.QINJ, 250);
  EXPECT_EQ(s.QPROD, 200);
  // Double precision is close enough to check the formulas' meaning; the
  // extended chain differs from it by at most a unit in the last place.
  const double sw = 1.0 - 0.2f;
  const double flux = 250 * 5.614583f / (sw * 10 * 0.25 * 6.283185f);
  EXPECT_NEAR(s.FLUX, flux, flux * 1e-6);
  EXPECT_NEAR(s.DTAU, 0.01f * s.FLUX / 0.25, s.DTAU * 1e-6);
  EXPECT_NEAR(s.ALPHA, 0.1f * 0.25 / s.FLUX, s.ALPHA * 1e-6);
  EXPECT_NEAR(s.BETA, 1.0, 1e-6);  // PARTK x SOR / (1 - SOR) = 4 x 0.2 / 0.8
  EXPECT_NEAR(s.RINV, std::sqrt(s.FLUX * 1.0 * 2 / 2.0), s.RINV * 1e-6);
  EXPECT_NEAR(s.TWOB, 2 * 2.0 / s.DTAU, s.TWOB * 1e-6);
  EXPECT_NEAR(s.VCELL, sw * 0.5 * 0.25 * 10 * 0.5 * 6.283185f, s.VCELL * 1e-6);
}

TEST(LayerStart, WithoutOilBetaIsZeroAndTheRadiusUnretarded) {
  RunState s = layer_deck_values();
  s.SOR = 0;
  start_layer(s);
  EXPECT_EQ(s.BETA, 0);
  // TFLOW = 1: the root of 2 x FLUX, rounded once.
  EXPECT_EQ(s.RINV, static_cast<float>(std::sqrt(static_cast<long double>(s.FLUX) * 2)));
}

TEST(LayerStart, UndefinedFormulasStopTheRunBeforeDividing) {
  struct Case {
    int line;
    void (*change)(RunState&);
    const char* message;
  };
  const Case cases[] = {
      {__LINE__, [](RunState& s) { s.SOR = 1; },
       "data set 1, layer 3: the layer holds no water to flow through ((1 - SOR) x H x POR = 0)"},
      {__LINE__, [](RunState& s) { s.H = 0; },
       "data set 1, layer 3: the layer holds no water to flow through ((1 - SOR) x H x POR = 0)"},
      {__LINE__, [](RunState& s) { s.POR = 0; },
       "data set 1, layer 3: the layer holds no water to flow through ((1 - SOR) x H x POR = 0)"},
      {__LINE__, [](RunState& s) { s.XLMIX = 0; },
       "data set 1, layer 3: the mixing length XLMIX is 0"},
      {__LINE__, [](RunState& s) { s.FFLOW = 0; },
       "data set 1, layer 3: the layer takes no injection (QITOT x FFLOW = 0)"},
      {__LINE__, [](RunState& s) { s.QITOT = 0; },
       "data set 1, layer 3: the layer takes no injection (QITOT x FFLOW = 0)"},
      // SOR = 0.5 with PARTK = -1 gives b = -0.5 / 0.5 = -1 exactly.
      {__LINE__,
       [](RunState& s) {
         s.PARTK = -1;
         s.SOR = 0.5f;
       },
       "data set 1, layer 3: 1 + BETA is 0 (PARTK x SOR / (1 - SOR) = -1)"},
      {__LINE__, [](RunState& s) { s.QITOT = -500; },
       "data set 1, layer 3: the radius of investigation has no real value (FLUX x TFLOW x 2 / "
       "(1 + BETA) is negative)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line);
    RunState s = layer_deck_values();
    c.change(s);
    try {
      start_layer(s);
      ADD_FAILURE() << "no failure";
    } catch (const Error& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
      EXPECT_EQ(error.status(), 1);
    }
  }
}

}  // namespace
}  // namespace swctt
