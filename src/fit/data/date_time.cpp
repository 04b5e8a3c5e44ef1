/*
 * Reads dates and times in two stages, because 03/04/2024 cannot be understood alone.
 * written_date_time takes the numbers in the order they stand, and days_since_epoch turns them
 * into days once the order of day and month is settled. The small readers share one string_view by
 * reference and cut off what they have read, so they must be called from left to right; text left
 * over at the end makes the whole date fail. date_time_text goes the other way, from days to text.
 */
#include "fit/data/date_time.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "state/error.h"

namespace swctt {

namespace {

// Reads the digits at the start of `text` (at most `most`), as a number.
std::optional<int> digits(std::string_view& text, std::size_t least, std::size_t most) {
  std::size_t n = 0;
  int value = 0;
  while (n < text.size() && n < most && text[n] >= '0' && text[n] <= '9') {
    value = value * 10 + (text[n] - '0');
    ++n;
  }
  // Too few digits leave `text` untouched. Digits beyond `most` stay in it for the next reader:
  // "123" with at most 2 gives 12 and leaves "3".
  if (n < least) return std::nullopt;
  text.remove_prefix(n);
  return value;
}

bool take(std::string_view& text, char c) {
  if (!text.starts_with(c)) return false;
  text.remove_prefix(1);
  return true;
}

// hh:mm[:ss[.fff]], with AM/PM after a blank on the spreadsheet forms.
std::optional<double> clock_time(std::string_view& text) {
  const auto hour = digits(text, 1, 2);
  if (!hour || !take(text, ':')) return std::nullopt;
  const auto minute = digits(text, 2, 2);
  if (!minute || *minute > 59) return std::nullopt;
  double seconds = 0;
  if (take(text, ':')) {
    const auto whole = digits(text, 2, 2);
    // Second 60, a leap second, is let through and simply adds up: 23:59:60 gives 86400, the next
    // midnight.
    if (!whole || *whole > 60) return std::nullopt;
    seconds = *whole;
    if (take(text, '.')) {
      // Each digit weighs a tenth of the one before: ".25" adds 2 * 0.1 + 5 * 0.01.
      double scale = 0.1;
      std::size_t n = 0;
      for (; n < text.size() && text[n] >= '0' && text[n] <= '9'; ++n, scale /= 10) {
        seconds += (text[n] - '0') * scale;
      }
      if (n == 0) return std::nullopt;
      text.remove_prefix(n);
    }
  }
  int h = *hour;
  while (text.starts_with(' ')) text.remove_prefix(1);
  // The whole rest is compared, so nothing may follow the AM or PM. Other text stays for the
  // caller, which reads a zone or refuses it.
  const bool am = text == "AM" || text == "am", pm = text == "PM" || text == "pm";
  if (am || pm) {
    if (h < 1 || h > 12) return std::nullopt;
    // The remainder makes 12 AM hour 0 and 12 PM hour 12, while 7 PM becomes 19. The 24-hour limit
    // is tested after this step.
    h = h % 12 + (pm ? 12 : 0);
    text = {};
  }
  if (h > 23) return std::nullopt;
  return h * 3600.0 + *minute * 60.0 + seconds;
}

// Z, +hh:mm, -hhmm or +hh: the seconds to take off for UTC.
std::optional<double> zone_offset(std::string_view& text) {
  if (take(text, 'Z')) return 0.0;
  const bool plus = text.starts_with('+'), minus = text.starts_with('-');
  // No zone counts as UTC. Nothing is cut off here, so stray text still reaches the caller's test
  // for an empty rest.
  if (!plus && !minus) return 0.0;
  text.remove_prefix(1);
  const auto hours = digits(text, 2, 2);
  if (!hours) return std::nullopt;
  take(text, ':');
  const auto minutes = text.empty() ? std::optional<int>(0) : digits(text, 2, 2);
  if (!minutes) return std::nullopt;
  // The sign covers hours and minutes together: -03:30 is -12600 seconds.
  return (minus ? -1.0 : 1.0) * (*hours * 3600.0 + *minutes * 60.0);
}

}  // namespace

std::optional<WrittenDateTime> written_date_time(std::string_view text) {
  WrittenDateTime date;
  const auto a = digits(text, 1, 4);
  if (!a || text.empty()) return std::nullopt;
  const char separator = text.front();
  if (separator != '-' && separator != '/' && separator != '.') return std::nullopt;
  text.remove_prefix(1);
  const auto b = digits(text, 1, 2);
  if (!b || !take(text, separator)) return std::nullopt;
  const auto c = digits(text, 1, 4);
  if (!c) return std::nullopt;
  date.year_first = *a >= 1000;
  // Exactly one end must be 1000 or more, so 18/03/24 is refused instead of having its century
  // guessed.
  if (date.year_first == (*c >= 1000)) return std::nullopt;  // a four-digit year, first or last
  date.year = date.year_first ? *a : *c;
  date.first = date.year_first ? *b : *a;
  date.second = date.year_first ? *c : *b;
  if (text.empty()) return date;
  if (!take(text, 'T') && !take(text, ' ')) return std::nullopt;
  while (text.starts_with(' ')) text.remove_prefix(1);
  const auto seconds = clock_time(text);
  if (!seconds) return std::nullopt;
  // Zones are read on year-first dates alone; behind another form a zone is left over and fails
  // the test below.
  const auto offset = date.year_first ? zone_offset(text) : std::optional<double>(0.0);
  if (!offset || !text.empty()) return std::nullopt;
  // This can leave the range of a day: 00:30+01:00 gives 1800 - 3600 = -1800, which
  // days_since_epoch carries into the day before.
  date.seconds_of_day = *seconds - *offset;
  return date;
}

std::optional<DateOrder> forced_order(const WrittenDateTime& date) {
  if (date.year_first) return std::nullopt;
  // With both numbers above 12, as in 13/14/2024, day first is reported, and the calendar test
  // then refuses month 14.
  if (date.first > 12) return DateOrder::kDayMonth;
  if (date.second > 12) return DateOrder::kMonthDay;
  return std::nullopt;
}

std::optional<double> days_since_epoch(const WrittenDateTime& date, DateOrder order) {
  using namespace std::chrono;
  // An unset order would be taken as day first here, so callers settle the order beforehand.
  const bool month_first = date.year_first || order == DateOrder::kMonthDay;
  const year_month_day ymd{year{date.year},
                           month{static_cast<unsigned>(month_first ? date.first : date.second)},
                           day{static_cast<unsigned>(month_first ? date.second : date.first)}};
  if (!ymd.ok()) return std::nullopt;
  // 2024-03-18 07:00 is 19800 whole days plus 25200 / 86400, about 19800.2917.
  return sys_days{ymd}.time_since_epoch().count() + date.seconds_of_day / 86400.0;
}

std::optional<double> date_time_days(std::string_view text, DateOrder order) {
  const auto date = written_date_time(text);
  if (!date) return std::nullopt;
  if (order == DateOrder::kUnset && !date->year_first) {
    const auto forced = forced_order(*date);
    if (!forced) return std::nullopt;
    order = *forced;
  }
  return days_since_epoch(*date, order);
}

double parse_production_start(const std::string& text, DateOrder order) {
  if (const auto days = date_time_days(text, order)) return *days;
  constexpr int kUsage = 2;
  // The text is parsed again just to choose the message: a date that could be read both ways asks
  // for --date-order, other failures show the accepted forms.
  const auto date = written_date_time(text);
  if (date && !date->year_first && order == DateOrder::kUnset && !forced_order(*date)) {
    throw Error("--production-start: the date '" + text +
                    "' may be day or month first: give --date-order dmy or mdy",
                kUsage);
  }
  throw Error("--production-start: '" + text + "' is not a date and time of the calendar (" +
                  std::string(kDateTimeForms) + ")",
              kUsage);
}

std::string date_time_text(double days) {
  using namespace std::chrono;
  // floor, not truncation, keeps the clock time positive before 1970: -0.25 is day -1 plus 0.75,
  // 1969-12-31 18:00.
  const double whole = std::floor(days);
  const year_month_day ymd{sys_days{std::chrono::days{static_cast<int>(whole)}}};
  // Rounding to milliseconds removes the noise of the day fraction; without it 07:00 could come
  // out as 25199.9999997 seconds and be cut to 06:59.
  const double seconds = std::round((days - whole) * 86400.0 * 1000) / 1000;
  const int s = static_cast<int>(seconds);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), s / 3600,
                s / 60 % 60);
  std::string shown = text;
  if (seconds != std::floor(seconds / 60) * 60) {
    std::snprintf(text, sizeof text, ":%02d", s % 60);
    shown += text;
  }
  return shown;
}

}  // namespace swctt
