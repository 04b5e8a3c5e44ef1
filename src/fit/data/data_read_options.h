#pragma once

#include <optional>
#include <string>
#include <vector>

#include "fit/data/column_roles.h"

namespace swctt {

/// What a value below the detection limit ("<0.5", "ND", "BDL") is read as.
enum class BelowDetection {
  kMissing,  ///< no value: the sample of that tracer is left out
  kZero,     ///< 0
  kHalf,     ///< half the detection limit
  kLimit,    ///< the detection limit
};

/// The order of day and month in dates such as 03/04/2024.
enum class DateOrder {
  kUnset,     ///< decided by the dates themselves (a day above 12), else refused
  kDayMonth,  ///< dmy: 18/03/2024
  kMonthDay,  ///< mdy: 03/18/2024
};

/// What is done with rows that stand at the same time or volume.
enum class Duplicates {
  kAverage,  ///< one row of their means, with a note
  kRefuse,   ///< a failure naming the line
};

/// How the measured data (and a rate log) are read: what the command line
/// and the Python call say beside the file itself. The defaults read a
/// plain CSV file as it is.
struct DataReadOptions {
  std::vector<ColumnAssignment> columns;  ///< --columns HEADER=ROLE,...
  std::optional<char> separator;          ///< --separator; none: taken from the header line
  int header_row = 0;  ///< --header-row N, the header's line from 1; 0: the first with text
  BelowDetection below_detection = BelowDetection::kMissing;  ///< --below-detection
  DateOrder date_order = DateOrder::kUnset;                   ///< --date-order dmy|mdy
  std::optional<std::string> production_start;   ///< --production-start DATETIME, as written
  Duplicates duplicates = Duplicates::kAverage;  ///< --duplicates average|refuse
  /// The production start known otherwise (a rate log's first date-time),
  /// days since 1970-01-01 UTC; --production-start wins.
  std::optional<double> production_start_days;
};

/// The reading options as a command line or keywords give them, before
/// they are checked.
struct DataReadTexts {
  std::optional<std::string> separator;         ///< --separator
  std::optional<std::string> header_row;        ///< --header-row N
  std::optional<std::string> below_detection;   ///< --below-detection
  std::optional<std::string> date_order;        ///< --date-order
  std::optional<std::string> production_start;  ///< --production-start
  std::optional<std::string> duplicates;        ///< --duplicates
};

/// Checks `texts` and the `--columns` text and makes the options of them.
/// Throws swctt::Error (status 2) naming the option that is wrong.
DataReadOptions data_read_options(const DataReadTexts& texts, const std::string& columns);

/// `--separator`: "," (or "comma"), ";" ("semicolon"), "tab" (or a tab).
/// Throws swctt::Error (status 2) naming the option.
char parse_separator(const std::string& text);

/// `--below-detection missing|zero|half|limit`.
BelowDetection parse_below_detection(const std::string& text);

/// `--date-order dmy|mdy`.
DateOrder parse_date_order(const std::string& text);

/// `--duplicates average|refuse`.
Duplicates parse_duplicates(const std::string& text);

/// `--header-row N`, N from 1.
int parse_header_row(const std::string& text);

/// The option's word for a separator, for messages: "','", "';'", "tab".
std::string separator_text(char separator);

}  // namespace swctt
