/*
 * Writes a Schedule as YAML text in the form that parse_schedule reads. Optional keys are left out
 * where their absence reads back as the default, and a helper decides period by period whether the
 * drift must be named. The header lines come first, as YAML comments.
 */
#include "field/schedule_text.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>

#include "output/number_text.h"

namespace swctt {

namespace {

// Whether period `p` names a drift in the file: its own, or 0 on a shut-in
// when the schedule asks for the areal model but no period drifts.
bool names_drift(const Schedule& schedule, const SchedulePeriod& p) {
  if (!schedule.has_drift) return false;
  if (p.drift != 0 || p.drift_direction != 0) return true;
  const bool none =
      std::none_of(schedule.periods.begin(), schedule.periods.end(),
                   [](const SchedulePeriod& q) { return q.drift != 0 || q.drift_direction != 0; });
  const bool shut_ins = std::any_of(schedule.periods.begin(), schedule.periods.end(),
                                    [](const SchedulePeriod& q) { return q.rate == 0; });
  // When nothing drifts, has_drift must still survive the round trip: a shut-in gets a drift of 0,
  // or the first period does if there is no shut-in. Addresses are compared, so p must be an
  // element of schedule.periods itself, not a copy.
  return none && (p.rate == 0 || (!shut_ins && &p == &schedule.periods.front()));
}

}  // namespace

std::string schedule_text(const Schedule& schedule, const std::vector<std::string>& header) {
  YAML::Emitter out;
  out << YAML::BeginMap;
  const std::vector<double>& d = schedule.dispersivity;
  if (!d.empty()) {
    out << YAML::Key << "dispersivity" << YAML::Value;
    // Equal values shrink to one: 0.5, 0.5, 0.5 is written as 0.5, which layer_dispersivity then
    // gives to every layer.
    if (std::all_of(d.begin(), d.end(), [&](double v) { return v == d.front(); })) {
      out << double_text(d.front());
    } else {
      out << YAML::Flow << YAML::BeginSeq;
      for (const double v : d) out << double_text(v);
      out << YAML::EndSeq;
    }
  }
  if (schedule.cover_concentration) {
    out << YAML::Key << "cover_concentration" << YAML::Value
        << double_text(*schedule.cover_concentration);
  }
  out << YAML::Key << "periods" << YAML::Value << YAML::BeginSeq;
  for (const SchedulePeriod& p : schedule.periods) {
    out << YAML::Flow << YAML::BeginMap;
    out << YAML::Key << "days" << YAML::Value << double_text(p.days);
    out << YAML::Key << "rate" << YAML::Value << double_text(p.rate);
    if (p.carries_A || p.carries_C) {
      out << YAML::Key << "tracers" << YAML::Value << YAML::Flow << YAML::BeginSeq;
      if (p.carries_A) out << "A";
      if (p.carries_C) out << "C";
      out << YAML::EndSeq;
    }
    if (names_drift(schedule, p)) {
      // Written even when it is 0 and just the direction is set, because the parser refuses a
      // drift_direction without a drift.
      out << YAML::Key << "drift" << YAML::Value << double_text(p.drift);
      if (p.drift_direction != 0) {
        out << YAML::Key << "drift_direction" << YAML::Value << double_text(p.drift_direction);
      }
    }
    out << YAML::EndMap;
  }
  out << YAML::EndSeq << YAML::EndMap;
  std::string text;
  for (const std::string& line : header) text += "# " + line + '\n';
  return text + out.c_str() + '\n';
}

}  // namespace swctt
