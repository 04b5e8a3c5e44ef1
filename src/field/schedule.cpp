/*
 * Turns YAML text into a Schedule, builds one from a deck's own test values, and answers questions
 * about it such as where production starts. parse_schedule loads the text, refuses unknown keys,
 * then reads the dispersivity, the cover concentration and the periods in order; its helper object
 * carries the schedule's name for the error messages. The sign of a rate decides what a period is,
 * and the parser, the deck conversion and the search for production rely on that same convention.
 */
#include "field/schedule.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <set>
#include <string_view>

#include "input/input_file.h"
#include "input/whole_numbers.h"
#include "state/error.h"
#include "state/shown_text.h"

namespace swctt {

namespace {

// The pieces joined, for messages.
std::string joined(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (const std::string_view piece : pieces) text += piece;
  return text;
}

// The schedule's reading: every failure names the file and the entry's place.
class ScheduleReading {
 public:
  explicit ScheduleReading(const std::string& name) : name_(name) {}

  // Does not return, which lets callers use a value straight after a check, as number does when it
  // dereferences its optional.
  [[noreturn]] void fail(const YAML::Mark& mark, const std::string& what) const {
    // yaml-cpp counts from 0; an entry it cannot place has line -1.
    const std::string where = mark.is_null() ? std::string()
                                             : " line " + std::to_string(mark.line + 1) +
                                                   " column " + std::to_string(mark.column + 1);
    throw Error("schedule " + shown_name(name_) + where + ": " + what);
  }

  // The number an entry spells, finite.
  double number(const YAML::Node& node, const std::string& what) const {
    if (!node.IsScalar()) fail(node.Mark(), what + " must be a number");
    const std::optional<double> value = parse_finite(node.Scalar());
    if (!value) fail(node.Mark(), what + " must be a number, not '" + node.Scalar() + "'");
    return *value;
  }

  double non_negative(const YAML::Node& node, const std::string& what) const {
    const double value = number(node, what);
    if (value < 0) fail(node.Mark(), what + " must not be negative");
    return value;
  }

  // Called before the values are read, so that a misspelt optional key is reported rather than
  // leaving its default in force. The set is sorted, so the message lists the known keys
  // alphabetically.
  void only_keys(const YAML::Node& map, const std::set<std::string>& keys,
                 const std::string& what) const {
    for (const auto& entry : map) {
      const std::string key = entry.first.Scalar();
      if (!keys.contains(key)) {
        std::string known;
        for (const std::string& k : keys) known += (known.empty() ? "" : ", ") + k;
        fail(entry.first.Mark(),
             joined({"unknown key '", key, "' in ", what, " (keys: ", known, ")"}));
      }
    }
  }

  SchedulePeriod period(const YAML::Node& node, std::size_t index) const {
    const std::string what = "period " + std::to_string(index);
    if (!node.IsMap()) fail(node.Mark(), what + " must be a map such as {days: 1, rate: 500}");
    only_keys(node, {"days", "drift", "drift_direction", "rate", "tracers"}, what);
    SchedulePeriod p;
    p.place = {node.Mark().line + 1, node.Mark().column + 1};
    if (!node["days"]) fail(node.Mark(), what + " has no 'days'");
    if (!node["rate"]) fail(node.Mark(), what + " has no 'rate' (bbl/day; 0 for a shut-in)");
    p.days = number(node["days"], what + "'s days");
    if (!(p.days > 0)) fail(node["days"].Mark(), what + "'s days must be positive");
    p.rate = number(node["rate"], what + "'s rate");
    // The test asks whether the key is there, not whether its value is nonzero: a drift of 0 is
    // read here and still sets has_drift in parse_schedule.
    if (const YAML::Node drift = node["drift"]) {
      p.drift = non_negative(drift, what + "'s drift (ft/day)");
    }
    if (const YAML::Node direction = node["drift_direction"]) {
      if (!node["drift"]) fail(direction.Mark(), what + " has a drift_direction but no drift");
      p.drift_direction = number(direction, what + "'s drift_direction (degrees)");
    }
    if (const YAML::Node tracers = node["tracers"]) {
      if (!tracers.IsSequence())
        fail(tracers.Mark(), what + "'s tracers must be a list such as [A, C]");
      for (const YAML::Node& t : tracers) {
        const std::string tracer = t.IsScalar() ? t.Scalar() : std::string();
        // For a name other than A or C this binds to carries_C, but the check below throws before
        // the flag is read or set. The flags start false, so a true one means the tracer was
        // already listed.
        bool& carried = tracer == "A" ? p.carries_A : p.carries_C;
        if (tracer != "A" && tracer != "C") {
          fail(t.Mark(), joined({what, "'s tracer '", tracer, "' is not A or C"}));
        }
        if (carried) fail(t.Mark(), joined({what, " lists tracer ", tracer, " twice"}));
        carried = true;
      }
      if ((p.carries_A || p.carries_C) && p.rate <= 0) {
        fail(tracers.Mark(),
             what + " carries tracers but does not inject (its rate is not positive)");
      }
    }
    return p;
  }

 private:
  std::string name_;
};

}  // namespace

std::string schedule_note(const std::string& name) {
  return "field model: the schedule " + shown_name(name) +
         " gives the test's periods, rates and tracers; " + kUnusedDeckValues;
}

std::size_t Schedule::production_start() const {
  for (std::size_t i = 0; i < periods.size(); ++i) {
    if (periods[i].rate < 0) return i;
  }
  // One past the last index stands for no production; parse_schedule refuses such a schedule,
  // while deck_schedule returns one when TPROD is 0.
  return periods.size();
}

Schedule parse_schedule(const std::string& text, const std::string& name) {
  const ScheduleReading reading(name);
  YAML::Node root;
  try {
    root = YAML::Load(text);
  } catch (const YAML::Exception& error) {
    reading.fail(error.mark, error.msg);
  }
  // Empty text loads as a null node and is refused here as well.
  if (!root.IsMap()) {
    reading.fail(root.Mark(),
                 "a schedule is a map with 'periods' (and 'dispersivity', "
                 "'cover_concentration')");
  }
  reading.only_keys(root, {"cover_concentration", "dispersivity", "periods"}, "the schedule");
  Schedule schedule;
  schedule.name = name;
  if (const YAML::Node d = root["dispersivity"]) {
    schedule.dispersivity_place = {d.Mark().line + 1, d.Mark().column + 1};
    if (d.IsSequence()) {
      if (d.size() == 0) reading.fail(d.Mark(), "dispersivity lists no value");
      for (const YAML::Node& value : d) {
        schedule.dispersivity.push_back(reading.non_negative(value, "a dispersivity"));
      }
    } else {
      schedule.dispersivity.push_back(reading.non_negative(d, "the dispersivity"));
    }
  }
  if (const YAML::Node c = root["cover_concentration"]) {
    schedule.cover_concentration = reading.non_negative(c, "the cover concentration");
  }
  const YAML::Node periods = root["periods"];
  if (!periods) reading.fail(root.Mark(), "the schedule has no 'periods'");
  if (!periods.IsSequence() || periods.size() == 0) {
    reading.fail(periods.Mark(), "periods must be a list of {days, rate, tracers}");
  }
  for (const YAML::Node& p : periods) {
    // The number passed is the period's place counted from 1, for messages: with two periods
    // already stored, the next is period 3.
    schedule.periods.push_back(reading.period(p, schedule.periods.size() + 1));
    if (p.IsMap() && p["drift"]) schedule.has_drift = true;
  }
  if (schedule.production_start() == schedule.periods.size()) {
    reading.fail(periods.Mark(), "no period produces (a negative rate): the test has no response");
  }
  return schedule;
}

Schedule read_schedule_file(const std::string& path) {
  return parse_schedule(read_input(path, "schedule").text, path);
}

Schedule without_drift(const Schedule& schedule) {
  Schedule still = schedule;
  still.has_drift = false;
  for (SchedulePeriod& p : still.periods) p.drift = p.drift_direction = 0;
  return still;
}

Schedule deck_schedule(const DataSetInputs& d, const std::string& name) {
  Schedule schedule;
  schedule.name = name;
  const auto add = [&](double days, double rate, bool tracers) {
    if (days > 0) schedule.periods.push_back({days, rate, tracers, tracers, {}, 0, 0});
  };
  // The slug cannot outlast the injection. With TINJ 1 and TFLOW 3 it lasts 1 day and chase water
  // follows for 2; with TINJ 3 and TFLOW 1 it lasts 1 day, and the chase comes to 0 and is
  // dropped.
  const double slug = std::min<double>(d.TINJ, d.TFLOW);
  add(slug, d.QITOT, true);
  add(double(d.TFLOW) - slug, d.QITOT, false);
  add(d.TSOAK, 0, false);
  // QPTOT is negated because a schedule counts production as a negative rate.
  add(d.TPROD, -double(d.QPTOT), false);
  return schedule;
}

double layer_dispersivity(const Schedule& schedule, std::size_t index, std::size_t layer_count,
                          double XLMIX) {
  const std::vector<double>& d = schedule.dispersivity;
  if (d.empty()) return XLMIX / 2;
  // Tested before the count, so a single value serves a deck of any number of layers. Past the
  // check below the list has layer_count entries, so index must lie below layer_count.
  if (d.size() == 1) return d[0];
  if (d.size() != layer_count) {
    throw Error("schedule " + shown_name(schedule.name) + " line " +
                std::to_string(schedule.dispersivity_place.line) + " column " +
                std::to_string(schedule.dispersivity_place.column) + ": dispersivity lists " +
                std::to_string(d.size()) + " values for a deck of " + std::to_string(layer_count) +
                " layers (one value, or one per layer)");
  }
  return d[index];
}

}  // namespace swctt
