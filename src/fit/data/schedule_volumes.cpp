/*
 * Lists the schedule's periods from the production start as days and producing rates, and returns
 * a function that sums rate times days up to t.
 */
#include "fit/data/schedule_volumes.h"

#include <algorithm>

#include "state/shown_text.h"

namespace swctt {

ProducedVolumes schedule_volumes(const Schedule& schedule) {
  // The producing rate of each period from the production start, bbl/day.
  std::vector<std::pair<double, double>> periods;
  for (std::size_t i = schedule.production_start(); i < schedule.periods.size(); ++i) {
    const SchedulePeriod& p = schedule.periods[i];
    // Production is a negative rate in the schedule. Other periods stay as 0 so their days still
    // count.
    periods.emplace_back(p.days, p.rate < 0 ? -p.rate : 0.0);
  }
  ProducedVolumes produced;
  produced.source = VolumeSource::kSchedule;
  produced.text = "the production periods of the schedule " + shown_name(schedule.name);
  produced.at = [periods](double t) {
    double volume = 0, from = 0;
    for (const auto& [days, rate] : periods) {
      // Periods of 2 days at 500, 1 shut in and 3 at 300 give 1300 bbl at t = 4.
      volume += rate * std::clamp(t - from, 0.0, days);
      from += days;
    }
    return volume;
  };
  return produced;
}

}  // namespace swctt
