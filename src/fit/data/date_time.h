#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "fit/data/data_read_options.h"

namespace swctt {

/// The forms of a date and time, for messages.
inline constexpr const char* kDateTimeForms =
    "2024-03-18 07:00, 2024-03-18T07:00:00, 18/03/2024 07:00";

/// A date and time of day as written, before the order of day and month is
/// known: 2024-03-18T07:00, 2024-03-18 07:00:30, 18/03/2024 07:00, 03/18/2024
/// 7:00 PM, 18.03.2024; a time zone (Z, +01:00) is allowed on ISO forms.
struct WrittenDateTime {
  bool year_first = false;              ///< ISO: year, month, day
  int first = 0, second = 0, year = 0;  ///< the date's numbers in the order written
  double seconds_of_day = 0;            ///< the clock time, zone offset taken off
};

/// The written date-time in `text`; none when it is not one of the forms.
std::optional<WrittenDateTime> written_date_time(std::string_view text);

/// The order a date of day and month can only be in: dmy when its first
/// number is above 12, mdy when its second is; none when both could be (or
/// the date is year first).
std::optional<DateOrder> forced_order(const WrittenDateTime& date);

/// Days since 1970-01-01 00:00 UTC of `date` read in `order` (ignored for a
/// year-first date); none when it is no date of the calendar (31/04/2024).
std::optional<double> days_since_epoch(const WrittenDateTime& date, DateOrder order);

/// The days since 1970 of the date-time `text`, day and month in `order`
/// or, when unset, as the date itself tells (a number above 12); none when
/// it is not a date-time, could be either order, or is no date of the
/// calendar.
std::optional<double> date_time_days(std::string_view text, DateOrder order);

/// `--production-start DATETIME` as days since 1970, read as
/// date_time_days reads it. Throws swctt::Error (status 2) naming the
/// option.
double parse_production_start(const std::string& text, DateOrder order);

/// `days` since 1970 as "2024-03-18 07:00" (seconds when not whole minutes).
std::string date_time_text(double days);

}  // namespace swctt
