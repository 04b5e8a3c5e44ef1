/*
 * Turns a delimited rate table into a production rate history in bbl/day, then into a function
 * that gives the volume produced by a time. The header is scanned once to pick the time and rate
 * columns and their scales; the rows are then converted and checked in order, and dates are
 * shifted last to days since the production start. The integration step relies on what the reading
 * step enforces: at least one entry, as many rates as days, and strictly increasing days.
 */
#include "fit/data/rate_log.h"

#include <algorithm>

#include "fit/data/cell_value.h"
#include "fit/data/column_roles.h"
#include "fit/data/date_time.h"
#include "fit/data/delimited_text.h"
#include "state/error.h"
#include "state/shown_text.h"

namespace swctt {

namespace {

// Compared whole against the normalised header, so "Rate (m3/d)" can match only once its unit is
// stripped.
constexpr std::string_view kRateNames[] = {
    "rate", "productionrate", "prodrate", "flowrate", "q",
    "qp",   "qptot",          "qprod",    "qwater",   "waterrate"};

// bbl/day per unit of a rate header ("m3/d", "bbl/h", "bpd"); 0 for none known.
double rate_scale(const std::string& unit, const std::string& where) {
  // A header without a unit counts as bbl/day. The texts are compared exactly; other spellings
  // need a slash to be understood.
  if (unit.empty() || unit == "bpd" || unit == "bwpd" || unit == "bbl/d") return 1;
  const auto slash = unit.find('/');
  if (slash != std::string::npos) {
    // Each half is dressed up as a column header, so that column_kind supplies the same scales as
    // for volume and time columns. With bbl/h the volume scale is 1 and the time scale 1/24 day,
    // which gives 24 bbl/day per unit.
    const ColumnKind volume = column_kind("volume (" + unit.substr(0, slash) + ")", {}, where);
    const ColumnKind time = column_kind("time (" + unit.substr(slash + 1) + ")", {}, where);
    return volume.scale / time.scale;
  }
  throw Error(where + ": the rate's unit '" + unit + "' is not a volume per time (bbl/d, m3/h)");
}

}  // namespace

RateLog read_rate_log(std::string_view text, const std::string& name,
                      const DataReadOptions& options) {
  RateLog log;
  log.name = name;
  const std::string what = "rate log " + shown_name(name);
  // Its own shape: the separator its header holds, whatever the data's.
  const DelimitedText table = split_delimited(text, what);
  // Column numbers count from 1, and 0 means not found yet; cells are therefore read at time - 1
  // and rate - 1.
  std::size_t time = 0, rate = 0;
  double time_scale = 1, rate_per = 1;
  bool date_times = false;
  for (std::size_t i = 0; i < table.header.cells.size(); ++i) {
    const std::string& header = table.header.cells[i];
    std::string where = what + " line " + std::to_string(table.header.line) + " column ";
    where += std::to_string(i + 1) + " (" + header + ")";
    const std::string key = normalised_header(header);
    // Rate names are tested before column_kind sees the header. The first rate column wins, and
    // later ones are skipped without their units being read.
    if (std::find(std::begin(kRateNames), std::end(kRateNames), key) != std::end(kRateNames)) {
      if (rate == 0) rate_per = rate_scale(header_unit(header), where);
      rate = rate == 0 ? i + 1 : rate;
      continue;
    }
    const ColumnKind kind = column_kind(header, {}, where);
    if (time == 0 && (is_elapsed_time(kind.role) || kind.role == ColumnRole::kDateTime)) {
      time = i + 1;
      time_scale = kind.scale;
      date_times = kind.role == ColumnRole::kDateTime;
      const DelimitedRow first_row = table.rows.empty() ? DelimitedRow{} : table.row(0);
      // A days column with no unit may hold dates instead of counts. Its first cell decides for
      // the whole column: it must fail as a number and read as a date.
      if (kind.role == ColumnRole::kDays && kind.unit.empty() && i < first_row.cells.size()) {
        const std::string& first = first_row.cells[i];
        date_times = !parse_number(first, table.decimal_comma) && written_date_time(first);
      }
    }
  }
  if (time == 0 || rate == 0) {
    throw Error(what + " line " + std::to_string(table.header.line) +
                ": a rate log needs a time column (TIME, HOURS, DATE, ...) and a rate column "
                "(RATE, Q; bbl/day unless its header says, as 'Rate (m3/d)')");
  }
  // Throws on every call, so the dereferences after it are reached only with a value. It takes the
  // column counted from 1.
  auto fail = [&](int line, std::size_t column, const std::string& why) {
    throw Error(what + " line " + std::to_string(line) + " column " + std::to_string(column) +
                " (" + table.header.cells[column - 1] + "): " + why);
  };
  std::vector<double> times;
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    const DelimitedRow row = table.row(r);
    // A row shorter than the header yields an empty cell here instead of an index past its end.
    const std::string t = time - 1 < row.cells.size() ? row.cells[time - 1] : std::string();
    const std::string q = rate - 1 < row.cells.size() ? row.cells[rate - 1] : std::string();
    if (date_times) {
      const auto days = date_time_days(t, options.date_order);
      if (!days) {
        fail(row.line, time,
             quoted(t) +
                 " is not a date and time of the calendar (give --date-order when day "
                 "and month could be either)");
      }
      times.push_back(*days);
    } else {
      const auto value = parse_number(t, table.decimal_comma);
      if (!value) fail(row.line, time, quoted(t) + " is not a number");
      times.push_back(*value * time_scale);
    }
    const auto value = parse_number(q, table.decimal_comma);
    if (!value || *value < 0) fail(row.line, rate, quoted(q) + " is not a rate of 0 or more");
    log.rates.push_back(*value * rate_per);
    // Equal times are refused too, because the interpolation divides by the gap between
    // neighbouring entries.
    if (times.size() > 1 && !(times.back() > times[times.size() - 2])) {
      fail(row.line, time, "the time does not increase");
    }
  }
  if (times.empty()) throw Error(what + ": no rates after the header");
  if (date_times) {
    // The log's start unless the production start is given.
    log.start = times.front();
    if (options.production_start) {
      log.start = parse_production_start(*options.production_start, options.date_order);
    }
    // Entries before a given production start become negative days: with the start on day 2 of the
    // log, days 0, 1 and 3 become -2, -1 and 1. They stay in the log, since the rate at the start
    // may be interpolated from them.
    for (double& t : times) t -= *log.start;
  }
  log.days = std::move(times);
  return log;
}

ProducedVolumes produced_volumes(const RateLog& log) {
  ProducedVolumes produced;
  produced.source = VolumeSource::kRateLog;
  produced.text = "the rate log " + shown_name(log.name) + " (" + std::to_string(log.rates.size()) +
                  (log.rates.size() == 1 ? " rate" : " rates") + ", linear between entries)";
  // Days and rates are captured by copy, so the function can outlive the log. The log must hold at
  // least one entry.
  produced.at = [days = log.days, rates = log.rates](double t) {
    // The area under the rate from the production start to t.
    auto rate_at = [&](double x) {
      if (x <= days.front()) return rates.front();
      if (x >= days.back()) return rates.back();
      // The two returns above leave x strictly inside the log, so k lies between 1 and the last
      // index and both neighbours exist.
      const auto k =
          static_cast<std::size_t>(std::upper_bound(days.begin(), days.end(), x) - days.begin());
      const double w = (x - days[k - 1]) / (days[k] - days[k - 1]);
      return rates[k - 1] + w * (rates[k] - rates[k - 1]);
    };
    double volume = 0;
    // With days 1 and 3, rates 100 and 200 and t = 4, the pieces are 100 up to day 1, 300 up to
    // day 3 and 200 for the tail, 600 bbl in all. A t of 0 or less gives 0.
    double from = 0;
    // Between the knots the rate is linear, so the trapezoid is exact.
    for (const double knot : days) {
      if (knot <= from) continue;
      if (knot >= t) break;
      volume += (rate_at(from) + rate_at(knot)) / 2 * (knot - from);
      from = knot;
    }
    if (t > from) volume += (rate_at(from) + rate_at(t)) / 2 * (t - from);
    return volume;
  };
  return produced;
}

}  // namespace swctt
