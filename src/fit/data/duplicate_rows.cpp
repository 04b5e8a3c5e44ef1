/*
 * Averages runs of neighbouring rows that share a volume or time and rewrites the vector in place;
 * equal keys that are not adjacent stay apart, and a vector without a run is left untouched.
 */
#include "fit/data/duplicate_rows.h"

namespace swctt {

MergedRows merge_duplicate_rows(std::vector<MeasuredPoint>& points, bool by_volume) {
  auto key = [by_volume](const MeasuredPoint& p) { return by_volume ? p.volume : p.time; };
  MergedRows merged;
  bool any = false;
  for (std::size_t i = 1; i < points.size() && !any; ++i) {
    any = key(points[i]) == key(points[i - 1]);
  }
  if (!any) return merged;
  std::vector<MeasuredPoint> kept;
  for (std::size_t i = 0; i < points.size();) {
    std::size_t j = i + 1;
    while (j < points.size() && key(points[j]) == key(points[i])) ++j;
    MeasuredPoint p = points[i];
    if (j > i + 1) {
      merged.lines.push_back(p.line);
      merged.rows += j - i;
      // Each tracer has its own count: 2, blank and 4 over three rows give 3, and a tracer blank
      // in the whole run stays empty.
      for (std::optional<double> MeasuredPoint::*value :
           {&MeasuredPoint::a, &MeasuredPoint::b, &MeasuredPoint::c}) {
        double sum = 0;
        int n = 0;
        for (std::size_t k = i; k < j; ++k) {
          if (points[k].*value) {
            sum += *(points[k].*value);
            ++n;
          }
        }
        p.*value = n > 0 ? std::optional<double>(sum / n) : std::nullopt;
      }
    }
    kept.push_back(p);
    i = j;
  }
  points = std::move(kept);
  return merged;
}

}  // namespace swctt
