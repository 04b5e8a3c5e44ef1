#include "fit/data/schedule_volumes.h"

#include <gtest/gtest.h>

#include <sstream>

#include "state/error.h"

namespace swctt {
namespace {

TEST(ScheduleVolumes, TheProductionPeriodsPlaceTimedSamples) {
  // Production starts with the 600 bbl/day day; a quarter-day stop; then
  // 400 bbl/day for 3 days: 600 bbl by 1 day, still 600 at 1.25, 600 +
  // 400 x 0.75 = 900 at 2, 1800 at the end (4.25) and after.
  const Schedule schedule = parse_schedule(R"(periods:
  - {days: 0.5, rate: 500, tracers: [A]}
  - {days: 5, rate: 0}
  - {days: 1, rate: -600}
  - {days: 0.25, rate: 0}
  - {days: 3, rate: -400}
)",
                                           "s.yaml");
  const ProducedVolumes volumes = schedule_volumes(schedule);
  EXPECT_EQ(volumes.source, VolumeSource::kSchedule);
  struct Case {
    double days, bbl;
  };
  for (const Case c : {Case{0, 0}, Case{0.5, 300}, Case{1, 600}, Case{1.25, 600}, Case{2, 900},
                       Case{4.25, 1800}, Case{6, 1800}}) {
    SCOPED_TRACE(c.days);
    EXPECT_NEAR(volumes.at(c.days), c.bbl, 1e-9);
  }
  std::istringstream in("hours,CA\n12,1\n48,2\n");
  MeasuredData data = read_measured_data(in, "m.csv");
  place_on_volumes(data, volumes);
  EXPECT_EQ(data.placed_by, VolumeSource::kSchedule);
  EXPECT_NEAR(data.points[0].volume, 300, 1e-9);
  EXPECT_NEAR(data.points[1].volume, 900, 1e-9);
  EXPECT_EQ(axis_text(data, 500),
            "column 1 (hours), hours since the production start, at the volumes of the production "
            "periods of the schedule 's.yaml'");
  // Two samples in the stop stand at one volume: refused, naming the line.
  std::istringstream stopped("hours,CA\n25,1\n29,2\n");
  MeasuredData still = read_measured_data(stopped, "m.csv");
  try {
    place_on_volumes(still, volumes);
    FAIL();
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(),
                 "measured data 'm.csv' line 3: by the production periods of the schedule "
                 "'s.yaml', the well produced nothing between this sample and the one before (600 "
                 "bbl at both): leave one out");
  }
}

}  // namespace
}  // namespace swctt
