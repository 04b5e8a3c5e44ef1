#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fit/data/data_read_options.h"
#include "fit/data/time_axis.h"

namespace swctt {

/// A well's production rate as the field logged it (--rates FILE): a time
/// column (since the production start, or dates and times) and a rate
/// column, in bbl/day or another unit its header gives ("Rate (m3/d)").
struct RateLog {
  std::string name;           ///< the file's name, for messages
  std::vector<double> days;   ///< since the production start, increasing
  std::vector<double> rates;  ///< bbl/day at each time
  /// The production start, days since 1970, when the log holds date-times.
  std::optional<double> start;
};

/// Reads a rate log from delimited text, in the shapes of the measured data
/// (its separator its own header's) and with their time options (date
/// order, production start); a log of
/// date-times starts the production at its first entry unless
/// --production-start says otherwise. Throws swctt::Error naming the file,
/// the line and the column.
RateLog read_rate_log(std::string_view text, const std::string& name,
                      const DataReadOptions& options);

/// The volume the log says the well produced by each time: the rate taken
/// linear between entries, held at its first value before the first entry
/// and at its last after the last.
ProducedVolumes produced_volumes(const RateLog& log);

}  // namespace swctt
