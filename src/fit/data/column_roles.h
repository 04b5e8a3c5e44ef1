#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fit/data/tracer_names.h"

namespace swctt {

/// What a column of measured data holds.
enum class ColumnRole {
  kVolume,    ///< cumulative produced volume
  kStep,      ///< the volume of the step a row is the mean over
  kDays,      ///< time since the production start, days
  kHours,     ///< in hours
  kMinutes,   ///< in minutes
  kSeconds,   ///< in seconds
  kDateTime,  ///< the date and time of the sample (2024-03-18 07:00)
  kA,         ///< produced concentration of A
  kB,         ///< of B
  kC,         ///< of the cover tracer
  kOther,     ///< passed over
};

/// Whether `role` is a time since the production start, in some unit.
bool is_elapsed_time(ColumnRole role);

/// A header with the role given to it on the command line (--columns).
struct ColumnAssignment {
  std::string header;  ///< as given, for messages
  std::string key;     ///< normalised as headers are
  ColumnRole role = ColumnRole::kOther;
};

/// What the reader makes of a header.
struct ColumnKind {
  ColumnRole role = ColumnRole::kOther;
  /// bbl per unit written (a volume or a step) or days per unit (a time).
  double scale = 1;
  std::string unit;                  ///< the header's unit, as compared ("m3", "min")
  const TracerName* name = nullptr;  ///< the tracer name it matched, if any
  bool assigned = false;             ///< given by --columns
};

/// A header as the reader compares it: surrounding blanks and quotes and a
/// unit in parentheses or brackets cut off, lower case, blanks,
/// underscores, hyphens and points left out ("Time [h]" is "time",
/// "n-Propanol" is "npropanol", "Cum. Vol. (bbl)" is "cumvol").
std::string normalised_header(std::string_view header);

/// The unit in a header's parentheses or brackets, in lower case, blanks
/// left out ("Time (Hours)" gives "hours", "Volume [m³]" "m3"); empty when
/// there is none.
std::string header_unit(std::string_view header);

/// What the column of `header` holds: an assignment of `assigned` whose key
/// is the normalised header first, else the names the reader knows (the
/// tracer names of tracer_names() and the axis names of
/// read_measured_data). A time's unit chooses days, hours, minutes or
/// seconds (the role's own when assigned); a volume's unit is converted to
/// bbl. A unit that is none of these is refused with swctt::Error, `where`
/// naming the place.
ColumnKind column_kind(std::string_view header, const std::vector<ColumnAssignment>& assigned,
                       const std::string& where);

/// "the volume", "the concentration of the cover tracer", ... for messages.
std::string role_text(ColumnRole role);

/// The role `role` (volume, step, days or time, hours, A, B, C or cover,
/// none, in any case) given to the column `header`. Throws swctt::Error
/// (status 2) naming --columns for an empty header or a role it does not
/// know.
ColumnAssignment column_assignment(std::string_view header, std::string_view role);

/// Reads `--columns HEADER=ROLE[,...]`: ROLE one of volume, step, days (or
/// time), hours, minutes, seconds, datetime, A, B, C (or cover) and none
/// (pass the column over), in any case. Throws swctt::Error (status 2)
/// naming the option for an item without "=", an empty header, a role it
/// does not know, or one header given twice.
std::vector<ColumnAssignment> parse_column_roles(const std::string& text);

}  // namespace swctt
