/*
 * Checks how measured times become cumulative produced volumes under one constant production rate,
 * and when the user is warned about that placement. Small CSV texts go through read into a
 * MeasuredData, which place_on_volumes then changes in place before the volumes and the axis
 * wording are compared. Data already given as volumes and a rate of 0 are the edge cases. The
 * warning depends on the deck's layers and on the kind of axis, so it is asked for without placing
 * the data first.
 */
#include "fit/data/time_axis.h"

#include <gtest/gtest.h>

#include <sstream>

#include "state/error.h"

namespace swctt {
namespace {

MeasuredData read(const std::string& text) {
  std::istringstream in(text);
  return read_measured_data(in, "m.csv");
}

TEST(TimeAxis, TimesStandAtTheVolumeTheWellHasProducedThen) {
  // 500 bbl/day: half a day is 250 bbl, 36 hours 750 bbl.
  MeasuredData days = read("time,CA\n0.5,1\n2,2\n");
  place_on_volumes(days, 500);
  EXPECT_TRUE(days.placed);
  // The times come to 0.5, 2, 12/24 and 36/24 days, which binary represents exactly, so the
  // volumes can be compared with EXPECT_EQ.
  EXPECT_EQ(days.points[0].volume, 250);
  EXPECT_EQ(days.points[1].volume, 1000);
  EXPECT_EQ(axis_text(days, 500),
            "column 1 (time), days since the production start, at QPTOT = 500 bbl/day");

  MeasuredData hours = read("CA,Time (h)\n1,12\n2,36\n");
  place_on_volumes(hours, 500);
  EXPECT_EQ(hours.points[0].volume, 250);
  EXPECT_EQ(hours.points[1].volume, 750);
  EXPECT_EQ(axis_text(hours, 500),
            "column 2 (Time (h)), hours since the production start, at QPTOT = 500 bbl/day");

  // Volumes are left as they are.
  MeasuredData volumes = read("QCUM,CA\n10,1\n");
  // A rate of 0 passes here because a volume column needs no rate; for times the same 0 is
  // refused.
  place_on_volumes(volumes, 0);
  EXPECT_EQ(volumes.points[0].volume, 10);
  EXPECT_EQ(axis_text(volumes, 0), "column 1 (QCUM), the cumulative produced volume in bbl");
}

TEST(TimeAxis, TimesWithoutAProductionRateAreRefused) {
  MeasuredData data = read("CA,days\n1,1\n");
  try {
    place_on_volumes(data, 0);
    FAIL();
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(),
                 "measured data 'm.csv' column 2 (days): the times need the deck's production "
                 "rate to give volumes, and its QPTOT is 0");
  }
  // The flag stays false after the throw, so the times cannot pass for volumes.
  EXPECT_FALSE(data.placed);
}

}  // namespace
}  // namespace swctt

namespace swctt {
namespace {

TEST(TimeAxis, ProductionSharesThatDoNotAddUpToOneAreWarnedOf) {
  DeckValues deck;
  deck.layers.push_back(LayerInputs{1, 10, 0.25f, 0.5f, 0.2f, 0.1f, 0.6f, 0.6f, 0});
  deck.layers.push_back(LayerInputs{2, 4, 0.2f, 0.5f, 0.2f, 0.1f, 0.4f, 0.4f, 1});
  const MeasuredData days = read("time,CA\n1,1\n");
  EXPECT_FALSE(time_axis_warning(days, deck).has_value());  // 0.6 + 0.4 as reals
  // The shares now sum to 0.6 + 0.2 = 0.8, the factor quoted in the message.
  deck.layers[1].FPROD = 0.2f;
  const auto warning = time_axis_warning(days, deck);
  ASSERT_TRUE(warning.has_value());
  EXPECT_EQ(*warning,
            "the layers' FPROD add up to 0.8, not 1: the model produces 0.8 x QPTOT, while the "
            "measured times stand at the volume QPTOT x t; give the volumes");
  // The same deck draws no warning when the file gives volumes, as QPTOT x t then places nothing.
  EXPECT_FALSE(time_axis_warning(read("QCUM,CA\n1,1\n"), deck).has_value());
}

}  // namespace
}  // namespace swctt
