#pragma once

#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "results/tracer.h"

namespace swctt {

/// Short name of a tracer's concentration: "CA" or "CB".
const char* tracer_name(Tracer tracer);

/// One row of a measured response.
struct MeasuredPoint {
  int line = 0;                ///< line of the CSV file it came from
  double volume = 0;           ///< cumulative produced volume, bbl
  std::optional<double> a, b;  ///< produced concentrations; none where blank
};

/// A measured response: produced concentrations of A and B over the
/// cumulative produced volume, volumes strictly increasing.
struct MeasuredData {
  std::string name;  ///< the file's name, for messages
  std::vector<MeasuredPoint> points;
  bool has_a = false;  ///< the file has a column for A (it may still be all blank)
  bool has_b = false;

  /// The measured value of `tracer` at point `i`.
  const std::optional<double>& value(std::size_t i, Tracer tracer) const {
    return tracer == Tracer::kA ? points[i].a : points[i].b;
  }
  /// Number of points with a value of `tracer`.
  std::size_t count(Tracer tracer) const;
  /// Largest absolute measured value of `tracer`; 0 when there is none.
  double peak(Tracer tracer) const;
};

/// Reads a measured response from CSV text: a header row naming the columns,
/// then one row per measurement, values separated by commas. A header names
/// its column by one of these names, in any case, blanks and underscores
/// left out and a unit in parentheses ignored ("Volume (bbl)" is VOLUME):
/// the volume QCUM, Q, VOLUME, BBL, BBLS or CUMULATIVEVOLUME; A's
/// concentration CA, CAAVE or A; B's CB, CBAVE or B; and the columns of
/// swctt's own response table, QCUM_bbl, CAAVE_conc and CBAVE_conc. A column
/// QSTEP (QSTEP_bbl) gives each row's step volume: the row is then the mean
/// over that step and stands at its middle, QCUM - QSTEP / 2. Other columns
/// are passed over; A or B may be missing, or blank in some rows. Cells may
/// be in double quotes; a number may have a leading "+", and one below the
/// range of a double is 0. Blank lines are skipped. Throws swctt::Error
/// naming the file, the line and the column.
MeasuredData read_measured_data(std::istream& in, const std::string& name);

/// Opens the file `path` (refusing one larger than kMostInputBytes) and
/// reads it as above.
MeasuredData read_measured_file(const std::string& path);

}  // namespace swctt
