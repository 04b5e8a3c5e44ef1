#include "analysis/accumulation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "state/run_state.h"

namespace swctt {
namespace {

// A layer as the accumulation sees it: its number and the NLAST that its
// production phase left behind.
struct Layer {
  std::int32_t LAYER;
  std::int32_t NLAST;
};

TEST(AccumulateLayer, AddsTheLayerVolumeToEveryProductionStep) {
  RunState s{};
  s.NPROD = 100;
  // Layer 1 runs out at step 40, layer 2 produces to step 100; both produce
  // their volume over the whole production time.
  s.LAYER = 1;
  s.DVOL = 3.0f;
  s.NLAST = 40;
  accumulate_layer(s);
  s.LAYER = 2;
  s.DVOL = 5.0f;
  s.NLAST = 100;
  accumulate_layer(s);

  for (std::int32_t K = 1; K <= 100; ++K) {
    SCOPED_TRACE(K);
    EXPECT_EQ(s.QSTEP[K], 8.0f);
  }
  EXPECT_EQ(s.QSTEP[0], 0.0f);    // the spare stays zero
  EXPECT_EQ(s.QSTEP[101], 0.0f);  // nothing beyond NPROD
  EXPECT_EQ(s.NMAX, 100);
}

TEST(AccumulateLayer, RoundsEachAdditionToAReal) {
  RunState s{};
  s.NPROD = 1;
  s.DVOL = 1.0f;
  s.LAYER = 2;
  // 2^24 + 1 is a tie between 2^24 and 2^24 + 2 and rounds to the even
  // 2^24, so each layer's addition is lost; a sum carried in extended
  // precision over both layers would give 2^24 + 2.
  s.QSTEP[1] = 16777216.0f;
  accumulate_layer(s);
  accumulate_layer(s);
  EXPECT_EQ(s.QSTEP[1], 16777216.0f);
}

TEST(AccumulateLayer, NoProductionStepsLeaveTheVolumesAndStillSetTheSpan) {
  RunState s{};
  s.QSTEP[1] = 7.0f;
  s.NPROD = 0;
  s.DVOL = 2.0f;
  s.LAYER = 1;
  s.NLAST = 12;  // left by an earlier layer
  accumulate_layer(s);
  EXPECT_EQ(s.QSTEP[1], 7.0f);
  EXPECT_EQ(s.QSTEP[0], 0.0f);
  EXPECT_EQ(s.NMAX, 12);
}

TEST(AccumulateLayer, SpanFollowsTheLayerNumbers) {
  struct Case {
    int line;
    std::int32_t nmax_at_start;  // NMAX as the data set's start or earlier layers left it
    std::int32_t nlast_at_start;
    std::vector<Layer> layers;  // NLAST -1: the layer recorded no step
    std::int32_t NMAX;
  };
  const Case cases[] = {
      {__LINE__, 0, 0, {{1, 40}, {2, 100}}, 100},
      {__LINE__, 0, 0, {{1, 100}, {2, 40}}, 100},          // a shorter later layer keeps it
      {__LINE__, 0, 0, {{1, 100}, {2, 60}, {1, 30}}, 30},  // a later layer 1 replaces it
      {__LINE__, 0, 0, {{1, 30}, {2, 60}, {1, 20}, {3, 25}}, 25},
      {__LINE__, 0, 0, {{2, 30}, {3, 20}}, 30},  // first layer numbered 2 starts from 0
      {__LINE__, 0, 0, {{5, 0}}, 0},
      {__LINE__, 0, 0, {{1, 50}, {2, -1}}, 50},  // no step: NLAST stays 50
      {__LINE__, 0, 0, {{2, 20}, {1, -1}}, 20},  // layer 1 takes the NLAST it finds
      // A new data set (NMAX 0) whose first layer records no step takes the
      // NLAST of the earlier data set's last recording layer.
      {__LINE__, 0, 70, {{1, -1}}, 70},
      {__LINE__, 0, 70, {{1, -1}, {2, 10}}, 70},
      {__LINE__, 90, 0, {{1, 40}}, 40},  // layer 1 replaces even a larger NMAX
      {__LINE__, 0, 0, {{-3, 8}}, 8},    // any number other than 1 only raises it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    RunState s{};
    s.NMAX = c.nmax_at_start;
    s.NLAST = c.nlast_at_start;
    s.NPROD = 100;
    s.DVOL = 1.0f;
    for (const Layer& layer : c.layers) {
      s.LAYER = layer.LAYER;
      if (layer.NLAST >= 0) {
        s.NLAST = layer.NLAST;
      }
      const std::int32_t nlast = s.NLAST;
      accumulate_layer(s);
      EXPECT_EQ(s.NLAST, nlast);  // never reset here
    }
    EXPECT_EQ(s.NMAX, c.NMAX);
  }
}

}  // namespace
}  // namespace swctt
