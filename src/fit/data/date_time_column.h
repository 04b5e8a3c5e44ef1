#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fit/data/data_read_options.h"

namespace swctt {

/// A column of dates and times, read at once.
struct DateTimeColumn {
  std::vector<double> days;  ///< of each row, since 1970-01-01 UTC
  double production_start = 0;
  bool start_is_first_sample = false;  ///< neither given nor known otherwise
};

/// The rows of a date-time column as the reader hands them over.
struct DateTimeCells {
  std::size_t count = 0;
  std::function<std::string(std::size_t)> text;  ///< row i's cell (date and clock time)
  std::function<int(std::size_t)> line;          ///< row i's line in the file
};

/// Reads the column: the order of day and month is the column's own (a day
/// above 12 in any row), or options.date_order; the production start is
/// options.production_start read in that order, else
/// options.production_start_days, else the first row's. Throws swctt::Error
/// "`where` line L `column`: ..." for a blank cell, one that is not a date
/// and time or no date of the calendar, and a column whose dates read both
/// ways or either way.
DateTimeColumn read_date_time_column(const DateTimeCells& cells, const DataReadOptions& options,
                                     const std::string& where, const std::string& column);

}  // namespace swctt
