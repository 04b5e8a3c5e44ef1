#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace swctt {

/// What a column of measured data holds.
enum class ColumnRole {
  kVolume,  ///< cumulative produced volume, bbl
  kStep,    ///< the volume of the step a row is the mean over, bbl
  kDays,    ///< time since the production start, days
  kHours,   ///< time since the production start, hours
  kA,       ///< produced concentration of A
  kB,       ///< of B
  kC,       ///< of the cover tracer
  kOther,   ///< passed over
};

/// A header with the role given to it on the command line (--columns).
struct ColumnAssignment {
  std::string header;  ///< as given, for messages
  std::string key;     ///< normalised as headers are
  ColumnRole role = ColumnRole::kOther;
};

/// A header as the reader compares it: surrounding blanks and quotes and a
/// unit in parentheses cut off, lower case, blanks, underscores and hyphens
/// left out ("Time (hours)" is "time", "n-Propanol" is "npropanol").
std::string normalised_header(std::string_view header);

/// The unit in a header's parentheses, in lower case ("Time (Hours)" gives
/// "hours"); empty when there is none.
std::string header_unit(std::string_view header);

/// The role of a column by its header: an assignment of `assigned` whose key
/// is the normalised header first, else the names the reader knows (see
/// read_measured_data). A time column's unit in parentheses chooses days or
/// hours; a unit that is neither is refused with swctt::Error, `where`
/// naming the place.
ColumnRole role_of(std::string_view header, const std::vector<ColumnAssignment>& assigned,
                   const std::string& where);

/// "the volume", "the concentration of the cover tracer", ... for messages.
std::string role_text(ColumnRole role);

/// The role `role` (volume, step, days or time, hours, A, B, C or cover,
/// none, in any case) given to the column `header`. Throws swctt::Error
/// (status 2) naming --columns for an empty header or a role it does not
/// know.
ColumnAssignment column_assignment(std::string_view header, std::string_view role);

/// Reads `--columns HEADER=ROLE[,...]`: ROLE one of volume, step, days (or
/// time), hours, A, B, C (or cover) and none (pass the column over), in any
/// case. Throws swctt::Error (status 2) naming the option for an item
/// without "=", an empty header, a role it does not know, or one header
/// given twice.
std::vector<ColumnAssignment> parse_column_roles(const std::string& text);

}  // namespace swctt
