#pragma once

#include <array>
#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "fit/data/column_roles.h"
#include "fit/data/data_read_options.h"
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

/// What the rows of measured data stand on, and the unit the outputs show
/// a time in.
enum class MeasuredAxis {
  kVolume,  ///< the cumulative produced volume, bbl
  kDays,    ///< the time since the production start, shown in days
  kHours,   ///< shown in hours (a file's hours, minutes or seconds)
};

/// What gave the rows their volumes.
enum class VolumeSource {
  kColumn,          ///< a measured cumulative-volume column
  kProductionRate,  ///< the time x the deck's production rate QPTOT
  kRateLog,         ///< a rate log integrated (--rates)
  kSchedule,        ///< the production periods of a schedule
};

/// A measured response: produced concentrations of A, B and the cover tracer
/// C over the cumulative produced volume, strictly increasing. Data on a
/// time axis hold their times (in days) until placed_on_volumes gives them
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
  std::string axis_unit;    ///< the unit the file gives it in: "bbl", "m3", "hours", "minutes"
  bool date_times = false;  ///< the axis holds dates and times of day
  std::optional<double> production_start;  ///< of date-times: days since 1970-01-01 UTC
  bool placed = true;  ///< the volumes are known (false on a time axis until placed)
  VolumeSource placed_by = VolumeSource::kColumn;
  std::string placed_text;  ///< what placed them, when not the column or QPTOT
  /// The columns of no known role, as "2 (Sample ID)", for messages.
  std::vector<std::string> passed_over;
  /// What the reader passed over or changed that a reader of the file should
  /// know: a time column beside the volume, columns of no known role, values
  /// below the detection limit, duplicate times, extra cells.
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
  /// For a failure that needs `tracer`'s column: the columns passed over
  /// and how to give one a role; empty when the file has the column.
  std::string missing_column_hint(Tracer tracer) const;
  /// How charts and reports name `tracer`: its column's header as the user
  /// wrote it, else "CA", "CB" or "CC".
  std::string label(Tracer tracer) const;
  /// The unit of `tracer`'s concentrations, from its header's parentheses
  /// or brackets ("MeOH (ppm)", "CB [mg/L]"); empty when none is given.
  std::string unit(Tracer tracer) const;
};

/// The three measured tracers, in the order the fit takes them.
inline constexpr Tracer kMeasuredTracers[] = {Tracer::kA, Tracer::kB, Tracer::kC};

/// The most rows a measured response may have: a fit keeps about 2 KB for
/// each (a fit of 100,000 rows peaks near 210 MB), so any file the reader
/// accepts fits in well under 1 GB with the file's text.
inline constexpr std::size_t kMostMeasuredRows = 100'000;

/// Reads a measured response from delimited text as laboratories export it
/// (see docs/guide/measured-data.md): a header row naming the columns, then
/// one row per sample. The shape (separator, decimal comma, byte-order mark,
/// comments, a title above the header) is split_delimited's. A header names
/// its column by one of the names column_kind knows, in any case, blanks,
/// underscores, hyphens and points left out and a unit in parentheses or
/// brackets read apart ("Cum. Vol. (m3)" is a volume in cubic metres): a
/// cumulative produced volume, converted to bbl; a time since the
/// production start in days, hours, minutes or seconds; the date and time of
/// each sample (days since `options.production_start`, else since the first
/// sample, with a note); A's, B's and the cover tracer's concentrations by
/// the names of tracer_names(). A column QSTEP (QSTEP_bbl) gives each row's
/// step volume: the row is then the mean over that step and stands at its
/// middle, QCUM - QSTEP / 2. With both a volume and a time the volume is
/// used (a note says so). Other columns are passed over, each named in a
/// note; A, B or C may be missing, or missing in some rows (blank, NA, NaN,
/// "-"), or below the detection limit ("<0.5", ND, BDL: read as
/// `options.below_detection` says, with a note). Rows at the same time or
/// volume are averaged (a note), or refused. More than kMostMeasuredRows
/// rows are refused as soon as the reader meets one more. Throws
/// swctt::Error naming the file, the line and the column.
MeasuredData read_measured_data(std::istream& in, const std::string& name,
                                const DataReadOptions& options = {});

/// The same from the file's text. Memory: the text, and about 120 bytes a
/// sample beside it (rows are split one at a time).
MeasuredData read_measured_text(std::string_view text, const std::string& name,
                                const DataReadOptions& options = {});

/// Opens the file `path` (refusing one larger than kMostInputBytes) and
/// reads it as above.
MeasuredData read_measured_file(const std::string& path, const DataReadOptions& options = {});

}  // namespace swctt
