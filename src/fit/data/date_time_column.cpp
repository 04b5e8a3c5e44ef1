/*
 * Converts a date-time column to days in separate passes: parse the cells, settle one order of day
 * and month, convert, then choose the production start. The order must be settled before the first
 * conversion, since a late row may be the one that tells it. Failures throw with the line of the
 * row concerned.
 */
#include "fit/data/date_time_column.h"

#include "fit/data/date_time.h"
#include "fit/data/delimited_text.h"
#include "state/error.h"

namespace swctt {

namespace {

std::string order_text(DateOrder order) {
  return order == DateOrder::kDayMonth ? "day first (dmy)" : "month first (mdy)";
}

}  // namespace

DateTimeColumn read_date_time_column(const DateTimeCells& cells, const DataReadOptions& options,
                                     const std::string& where, const std::string& column) {
  // This always throws; the code below relies on it when it dereferences a value just tested.
  auto fail = [&](std::size_t r, const std::string& what) {
    throw Error(where + " line " + std::to_string(cells.line(r)) + " " + column + ": " + what);
  };
  std::vector<WrittenDateTime> written;
  for (std::size_t r = 0; r < cells.count; ++r) {
    const std::string text = cells.text(r);
    if (text.empty()) fail(r, "the time is blank");
    const auto date = written_date_time(text);
    if (!date) fail(r, quoted(text) + " is not a date and time (" + kDateTimeForms + ")");
    written.push_back(*date);
  }
  std::optional<DateOrder> order;
  if (options.date_order != DateOrder::kUnset) order = options.date_order;
  if (!order) {
    std::size_t told = 0;
    for (std::size_t r = 0; r < written.size(); ++r) {
      const auto forced = forced_order(written[r]);
      if (!forced) continue;
      if (order && *order != *forced) {
        fail(r, "the date '" + cells.text(r) + "' reads only " + order_text(*forced) + ", line " +
                    std::to_string(cells.line(told)) + "'s only " + order_text(*order) +
                    ": give --date-order dmy or mdy");
      }
      order = forced;
      told = r;
    }
  }
  DateTimeColumn column_read;
  for (std::size_t r = 0; r < written.size(); ++r) {
    if (!written[r].year_first && !order) {
      fail(r, "the date '" + cells.text(r) +
                  "' may be day or month first, and no date of the column tells: give "
                  "--date-order dmy or mdy");
    }
    // Without an order only year-first rows get here, and they ignore it, so the fallback decides
    // nothing.
    const auto days = days_since_epoch(written[r], order.value_or(DateOrder::kDayMonth));
    if (!days) fail(r, quoted(cells.text(r)) + " is no date of the calendar");
    column_read.days.push_back(*days);
  }
  if (options.production_start) {
    // The start follows the column: 04/03/2024 is 4 March when a row holds 18/03/2024. If the
    // column gave no order, the start must tell its own.
    column_read.production_start =
        parse_production_start(*options.production_start, order.value_or(DateOrder::kUnset));
  } else if (options.production_start_days) {
    column_read.production_start = *options.production_start_days;
  } else {
    // This is the first row as handed over, not the earliest, and it needs at least one row.
    column_read.production_start = column_read.days.front();
    column_read.start_is_first_sample = true;
  }
  return column_read;
}

}  // namespace swctt
