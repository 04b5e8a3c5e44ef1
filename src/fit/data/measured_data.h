#pragma once

#include <array>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "fit/data/column_roles.h"
#include "results/tracer.h"

namespace swctt {

/// Short name of a tracer's concentration: "CA", "CB" or "CC".
const char* tracer_name(Tracer tracer);

/// One row of a measured response.
struct MeasuredPoint {
  int line = 0;                   ///< line of the CSV file it came from
  double volume = 0;              ///< cumulative produced volume, bbl (placed: see MeasuredData)
  std::optional<double> a, b, c;  ///< produced concentrations; none where blank
  double time = 0;                ///< days since the production start, on a time axis
};

/// What the rows of measured data stand on.
enum class MeasuredAxis {
  kVolume,  ///< the cumulative produced volume, bbl
  kDays,    ///< the time since the production start, in days
  kHours,   ///< in hours
};

/// A measured response: produced concentrations of A, B and the cover tracer
/// C over the cumulative produced volume, strictly increasing. Data on a
/// time axis hold their times (in days) until place_on_volumes gives them
/// volumes.
struct MeasuredData {
  std::string name;  ///< the file's name, for messages
  std::vector<MeasuredPoint> points;
  bool has_a = false;  ///< the file has a column for A (it may still be all blank)
  bool has_b = false;
  bool has_c = false;
  MeasuredAxis axis = MeasuredAxis::kVolume;
  std::string axis_header;  ///< the header of the axis's column, as written
  int axis_column = 0;      ///< its position, from 1
  bool placed = true;       ///< the volumes are known (false on a time axis until placed)
  /// What the reader passed over that a reader of the file should know: a
  /// time column beside the volume, columns of no known role.
  std::vector<std::string> notes;
  /// The headers of the columns of A, B and C as written ("EtOAc (ppm)");
  /// empty for data not read from a file.
  std::array<std::string, 3> tracer_headers;

  /// The measured value of `tracer` at point `i`.
  const std::optional<double>& value(std::size_t i, Tracer tracer) const {
    const MeasuredPoint& p = points[i];
    return tracer == Tracer::kA ? p.a : tracer == Tracer::kB ? p.b : p.c;
  }
  /// Whether the file has a column for `tracer`.
  bool has(Tracer tracer) const {
    return tracer == Tracer::kA ? has_a : tracer == Tracer::kB ? has_b : has_c;
  }
  /// Number of points with a value of `tracer`.
  std::size_t count(Tracer tracer) const;
  /// Largest absolute measured value of `tracer`; 0 when there is none.
  double peak(Tracer tracer) const;
  /// How charts and reports name `tracer`: its column's header as the user
  /// wrote it, else "CA", "CB" or "CC".
  std::string label(Tracer tracer) const;
  /// The unit of `tracer`'s concentrations, from its header's parentheses
  /// or brackets ("MeOH (ppm)", "CB [mg/L]"); empty when none is given.
  std::string unit(Tracer tracer) const;
};

/// The three measured tracers, in the order the fit takes them.
inline constexpr Tracer kMeasuredTracers[] = {Tracer::kA, Tracer::kB, Tracer::kC};

/// Reads a measured response from CSV text: a header row naming the columns,
/// then one row per measurement, values separated by commas. A header names
/// its column by one of these names, in any case, blanks, underscores and
/// hyphens left out and a unit in parentheses ignored ("Volume (bbl)" is
/// VOLUME): the volume QCUM, Q, VOLUME, BBL, BBLS or CUMULATIVEVOLUME; the
/// time since the production start TIME, T, DAYS, DAY, TIMEDAYS, ELAPSED,
/// ELAPSEDTIME or PRODUCTIONTIME in days, or HOURS, HOUR, HRS, HR or
/// TIMEHOURS in hours (a unit in parentheses, "(h)", "(hours)", "(d)",
/// "(days)", decides); A's concentration CA, CAAVE or A; B's CB, CBAVE or B;
/// the cover tracer's CC, CCAVE, C, COVER, COVERTRACER, METHANOL, MEOH,
/// PROPANOL, NPROPANOL, ISOPROPANOL, 2PROPANOL or IPA; and the columns of
/// swctt's own response table, QCUM_bbl, CAAVE_conc and CBAVE_conc.
/// `assigned` (--columns) gives headers roles of their own. A column QSTEP
/// (QSTEP_bbl) gives each row's step volume: the row is then the mean over
/// that step and stands at its middle, QCUM - QSTEP / 2. With both a volume
/// and a time the volume is used (a note says so). Other columns are passed
/// over, each named in a note; A, B or C may be missing, or blank in some
/// rows. Cells may be in double quotes; a number may have a leading "+", and
/// one below the range of a double is 0. Blank lines are skipped. Throws
/// swctt::Error naming the file, the line and the column.
MeasuredData read_measured_data(std::istream& in, const std::string& name,
                                const std::vector<ColumnAssignment>& assigned = {});

/// Opens the file `path` (refusing one larger than kMostInputBytes) and
/// reads it as above.
MeasuredData read_measured_file(const std::string& path,
                                const std::vector<ColumnAssignment>& assigned = {});

}  // namespace swctt
