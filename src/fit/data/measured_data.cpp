/*
 * Turns the delimited text of a measured response into ordered points, with notes on what was
 * changed or skipped. The entry functions end in MeasuredReader::read, which splits the text,
 * settles column roles and the axis from the header, converts the rows and then averages equal
 * neighbours. The header has to come first, because axis_, clock_ and the date-time flag steer how
 * a row is read. Problems in the header or a row are thrown as Error with the line. The
 * MeasuredData methods at the end answer questions about the finished points and headers.
 */
#include "fit/data/measured_data.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <sstream>
#include <string_view>

#include "fit/data/cell_value.h"
#include "fit/data/date_time.h"
#include "fit/data/date_time_column.h"
#include "fit/data/delimited_text.h"
#include "fit/data/duplicate_rows.h"
#include "input/input_file.h"
#include "output/number_text.h"
#include "state/error.h"
#include "state/shown_text.h"

namespace swctt {

namespace {

// Stored in header order, so an index into columns_ is also the index of the cell in a row. The
// role can still change while the header is being read.
struct Column {
  ColumnKind kind;
  std::string header;  ///< as written, for messages
  bool clock = false;  ///< the time of day beside a column of dates
};

// The column of each role, from 1; 0 where there is none. Every kind of
// time is one role.
struct Seen {
  int volume = 0, step = 0, time = 0, a = 0, b = 0, c = 0;
  // Gives the slot to fill for a role, or null for a role without one, which read_header then
  // leaves out of its check for two columns of the same role.
  int* of(ColumnRole role) {
    if (is_elapsed_time(role) || role == ColumnRole::kDateTime) return &time;
    switch (role) {
      case ColumnRole::kVolume:
        return &volume;
      case ColumnRole::kStep:
        return &step;
      case ColumnRole::kA:
        return &a;
      case ColumnRole::kB:
        return &b;
      case ColumnRole::kC:
        return &c;
      default:
        break;
    }
    return nullptr;
  }
};

std::string joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return text;
}

// "lines 4, 7 and 9" or "lines 4, 7, 9 and 12 more", for notes.
std::string lines_text(const std::vector<int>& lines) {
  constexpr std::size_t kShown = 3;
  std::string text = lines.size() == 1 ? "line " : "lines ";
  for (std::size_t i = 0; i < std::min(lines.size(), kShown); ++i) {
    text += (i == 0 ? "" : ", ") + std::to_string(lines[i]);
  }
  if (lines.size() > kShown) text += " and " + std::to_string(lines.size() - kShown) + " more";
  return text;
}

// Holds the state of a single read. The result is moved out of data_ at the end, so an instance
// serves for one text.
class MeasuredReader {
 public:
  MeasuredReader(const std::string& name, const DataReadOptions& options) : options_(options) {
    data_.name = name;
  }

  // The steps depend on each other: read_header sets the axis, read_date_times fills the times and
  // the production start that read_row subtracts, and merging waits until the order of the rows
  // has been checked.
  MeasuredData read(std::string_view text) {
    table_ = split_delimited(
        text, "measured data " + shown_name(data_.name), options_.separator, options_.header_row,
        kMostMeasuredRows,
        ", the most a fit takes (each costs it about 2 KB of memory): average neighbouring "
        "samples or keep every n-th");
    read_header();
    // Also protects read_date_times, which takes the first row and the first date-time without
    // testing for an empty table.
    if (table_.rows.empty()) fail(table_.lines, "no measured rows after the header");
    if (data_.date_times) read_date_times();
    for (std::size_t r = 0; r < table_.rows.size(); ++r) read_row(r);
    merge_duplicates();
    add_notes();
    // A member is not moved implicitly on return; without std::move the points would be copied.
    return std::move(data_);
  }

 private:
  // Settles the roles in passes, then looks for duplicates and required columns, and last picks
  // the axis. A pass that changes a role has to run before the Seen loop, which records positions
  // by role.
  void read_header() {
    const DelimitedRow& header = table_.header;
    for (const std::string& cell : header.cells) {
      // columns_ grows by one per cell, so its size plus one is the position, from 1, of the cell
      // being read.
      const std::string where = "measured data " + shown_name(data_.name) + " line " +
                                std::to_string(header.line) + " column " +
                                std::to_string(columns_.size() + 1) + " (" + cell + ")";
      Column column{column_kind(cell, options_.columns, where), cell};
      // The column is not stored yet; the current size is the index it is about to take.
      if (holds_date_times(column, columns_.size())) column.kind.role = ColumnRole::kDateTime;
      columns_.push_back(std::move(column));
    }
    // Has to precede the duplicate check: a Date and a Time column share the one time role, and
    // unjoined they would fail as two columns naming it.
    join_dates_and_clock_times();
    product_of_the_ester();
    Seen seen;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      const int index = static_cast<int>(i) + 1;
      const ColumnRole role = columns_[i].kind.role;
      int* column_seen = seen.of(role);
      if (column_seen != nullptr && *column_seen != 0) {
        fail(header.line, "columns " + std::to_string(*column_seen) + " and " +
                              std::to_string(index) + " both name " + role_text(role));
      }
      if (column_seen != nullptr) *column_seen = index;
      // A joined clock column has the role kOther too, but its cells are used, so it is not listed
      // as passed over.
      if (role == ColumnRole::kOther && !columns_[i].clock) {
        data_.passed_over.push_back(std::to_string(index) + " (" + columns_[i].header + ")");
      }
    }
    // An assignment that matches no header stops the read, so a misspelt name in --columns does
    // not go unnoticed. Both sides are compared in normalised form.
    for (const ColumnAssignment& a : options_.columns) {
      const bool found = std::any_of(columns_.begin(), columns_.end(), [&](const Column& c) {
        return normalised_header(c.header) == a.key;
      });
      if (!found) fail(header.line, "no column '" + a.header + "' (named by --columns)");
    }
    if (seen.volume == 0 && seen.time == 0) {
      fail(header.line,
           "no column for the cumulative produced volume or the time (a header QCUM, VOLUME, "
           "BBL, TIME, HOURS or DATE)" +
               header_read());
    }
    if (seen.a == 0 && seen.b == 0 && seen.c == 0) {
      fail(header.line,
           "no column for A, B or the cover tracer (a header CA, CB or CC, or a name "
           "of docs/guide/measured-data.md)" +
               header_read());
    }
    data_.has_a = seen.a != 0;
    data_.has_b = seen.b != 0;
    data_.has_c = seen.c != 0;
    // label and unit index tracer_headers by the value of Tracer, so this order must agree with
    // the enumeration.
    const int tracer_columns[] = {seen.a, seen.b, seen.c};
    for (std::size_t k = 0; k < 3; ++k) {
      if (tracer_columns[k] != 0) {
        data_.tracer_headers[k] = columns_[static_cast<std::size_t>(tracer_columns[k] - 1)].header;
      }
    }
    if (seen.volume != 0) {
      axis_ = static_cast<std::size_t>(seen.volume - 1);
      if (seen.time != 0) {
        data_.notes.push_back("columns " + std::to_string(seen.volume) + " (" +
                              columns_[axis_].header + ") and " + std::to_string(seen.time) + " (" +
                              columns_[static_cast<std::size_t>(seen.time - 1)].header +
                              ") both place the rows: the volume is used, the time is passed over");
        // Makes read_row skip the time column. The passed_over list is already filled by now, so
        // the note above is the one mention of it.
        columns_[static_cast<std::size_t>(seen.time - 1)].kind.role = ColumnRole::kOther;
      }
      // This is the unit the file uses, for display; read_row multiplies by the column's scale, so
      // the points themselves hold bbl.
      data_.axis_unit = columns_[axis_].kind.unit.empty() ? "bbl" : columns_[axis_].kind.unit;
    } else {
      axis_ = static_cast<std::size_t>(seen.time - 1);
      const ColumnRole role = columns_[axis_].kind.role;
      // Minutes and seconds come under kHours as well. The axis kind settles the unit shown, while
      // point.time is in days in each case.
      data_.axis = role == ColumnRole::kDays || role == ColumnRole::kDateTime
                       ? MeasuredAxis::kDays
                       : MeasuredAxis::kHours;
      data_.axis_unit = role == ColumnRole::kDays      ? "days"
                        : role == ColumnRole::kHours   ? "hours"
                        : role == ColumnRole::kMinutes ? "minutes"
                        : role == ColumnRole::kSeconds ? "seconds"
                                                       : "date and time";
      data_.date_times = role == ColumnRole::kDateTime;
      data_.placed = false;
      data_.placed_by = VolumeSource::kProductionRate;
      // Half a step is taken off the volume in read_row, and on a time axis there is no volume yet
      // to take it from.
      if (seen.step != 0) {
        fail(header.line, "column " + std::to_string(seen.step) + " (" +
                              columns_[static_cast<std::size_t>(seen.step - 1)].header +
                              ") gives the volume of each row's step, which needs a volume "
                              "column, not a time");
      }
    }
    data_.axis_header = columns_[axis_].header;
    data_.axis_column = static_cast<int>(axis_) + 1;
  }

  // A time column named by its name alone ("Time", "Sample time") whose first
  // cell is a date and time, not a number.
  bool holds_date_times(const Column& column, std::size_t index) const {
    // A unit in the header or a role given by the user stands and is not overruled by what the
    // cells look like.
    if (column.kind.role != ColumnRole::kDays || column.kind.assigned || !column.kind.unit.empty())
      return false;
    for (std::size_t r = 0; r < table_.rows.size(); ++r) {
      const DelimitedRow row = table_.row(r);
      // Rows that are too short or blank here are skipped, so the first filled cell decides for
      // the whole column. A column without one stays a time in days.
      if (index >= row.cells.size() || row.cells[index].empty()) continue;
      // The number test comes first, so a cell that can be read as a number keeps the column an
      // elapsed time even if it would also pass as a date.
      return !parse_number(row.cells[index], table_.decimal_comma) &&
             written_date_time(row.cells[index]).has_value();
    }
    return false;
  }

  // A column of dates beside a time column of clock times (Date 18/03/2024,
  // Time 07:00, as spreadsheets split them) is one column of date-times.
  void join_dates_and_clock_times() {
    const auto dates = std::find_if(columns_.begin(), columns_.end(), [](const Column& c) {
      return c.kind.role == ColumnRole::kDateTime;
    });
    if (dates == columns_.end()) return;
    const std::size_t d = static_cast<std::size_t>(dates - columns_.begin());
    // The date column cannot pair with itself, since its role is kDateTime and the loop accepts
    // kDays.
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      Column& column = columns_[c];
      if (column.kind.role != ColumnRole::kDays || column.kind.assigned ||
          !column.kind.unit.empty() || !first_cells_are_date_and_clock(d, c))
        continue;
      // Takes the column out of the time role, so it no longer counts as a second time column.
      // axis_cell still reaches its cells through clock_.
      column.kind.role = ColumnRole::kOther;
      column.clock = true;
      clock_ = c;
      data_.notes.push_back("columns " + std::to_string(d + 1) + " (" + dates->header + ") and " +
                            std::to_string(c + 1) + " (" + column.header +
                            ") are read together, as each sample's date and time");
      // One clock column is joined at most; a further time column keeps its role and fails the
      // duplicate check in read_header.
      return;
    }
  }

  bool first_cells_are_date_and_clock(std::size_t date, std::size_t clock) const {
    for (std::size_t r = 0; r < table_.rows.size(); ++r) {
      const DelimitedRow row = table_.row(r);
      // Testing the larger index covers both cells. The first row that is long enough and has a
      // date decides for the file.
      if (std::max(date, clock) >= row.cells.size() || row.cells[date].empty()) continue;
      const auto day = written_date_time(row.cells[date]);
      // The date must carry no time of its own. A written midnight, 18/03/2024 00:00, also has
      // zero seconds of the day, so the search for a colon is what rules it out.
      return day && day->seconds_of_day == 0 && row.cells[date].find(':') == std::string::npos &&
             written_date_time(row.cells[date] + " " + row.cells[clock]).has_value();
    }
    return false;
  }

  // The column of the alcohol the A column's ester makes, when no column is
  // B: it is B, not a cover tracer.
  void product_of_the_ester() {
    auto with = [&](ColumnRole role) {
      return std::find_if(columns_.begin(), columns_.end(),
                          [&](const Column& c) { return c.kind.role == role; });
    };
    const auto ester = with(ColumnRole::kA);
    // An existing B column wins and nothing changes. The name pointer can be null, so it is tested
    // before the product is read, here and in the search below.
    if (ester == columns_.end() || with(ColumnRole::kB) != columns_.end() ||
        ester->kind.name == nullptr || ester->kind.name->product.empty())
      return;
    const auto alcohol = std::find_if(columns_.begin(), columns_.end(), [&](const Column& c) {
      return c.kind.role == ColumnRole::kC && c.kind.name != nullptr &&
             c.kind.name->chemical == ester->kind.name->product;
    });
    if (alcohol == columns_.end()) return;
    // Done before the roles are counted, so a second column with role kC can remain as the cover
    // tracer without clashing with this one.
    alcohol->kind.role = ColumnRole::kB;
    data_.notes.push_back("column " + std::to_string(alcohol - columns_.begin() + 1) + " (" +
                          alcohol->header + ") is B: the alcohol that " +
                          std::string(ester->kind.name->shown) + " (column " +
                          std::to_string(ester - columns_.begin() + 1) + ") makes");
  }

  // What a failure of the header shows of it: the separator and the cells.
  std::string header_read() const {
    // Shows the cells as they were split, which makes a wrong separator visible: the whole header
    // then stands in one quoted cell.
    std::vector<std::string> cells;
    for (const std::string& cell : table_.header.cells) cells.push_back(quoted(cell));
    const std::size_t n = cells.size();
    return "; read with the separator " + separator_text(table_.separator) + ", line " +
           std::to_string(table_.header.line) + " gives " + std::to_string(n) +
           (n == 1 ? " column: " : " columns: ") + joined(cells) +
           " (--separator sets the separator, --header-row N the header's line)";
  }

  // The date-times of the axis, read at once (date_time_column.h).
  void read_date_times() {
    // The cells are passed as functions of the row number, so the date and its clock time are
    // joined by axis_cell when asked for, and messages can name the row's line.
    const DateTimeCells cells{table_.rows.size(), [&](std::size_t r) { return axis_cell(r); },
                              [&](std::size_t r) { return table_.rows[r].line; }};
    DateTimeColumn column = read_date_time_column(
        cells, options_, "measured data " + shown_name(data_.name),
        "column " + std::to_string(axis_ + 1) + " (" + columns_[axis_].header + ")");
    // Must hold one entry per table row in the same order, since read_row looks up its time by row
    // index.
    date_times_ = std::move(column.days);
    // read_row and shown_axis dereference this without a test on a date-time axis, so it has to be
    // set before the first row is read.
    data_.production_start = column.production_start;
    start_is_first_sample_ = column.start_is_first_sample;
    if (start_is_first_sample_) {
      data_.notes.push_back("the production start is taken to be the first sample's time, " +
                            date_time_text(date_times_.front()) + " (line " +
                            std::to_string(table_.rows.front().line) +
                            "): give --production-start DATETIME when the well began producing "
                            "before it");
    }
  }

  // The axis's cell of `row`; of dates, with the clock time beside them.
  std::string axis_cell(std::size_t r) const {
    const DelimitedRow row = table_.row(r);
    // A row that ends before the axis column gives an empty string. A blank clock cell leaves the
    // date alone; with one, 18/03/2024 and 07:00 become "18/03/2024 07:00".
    std::string cell = axis_ < row.cells.size() ? row.cells[axis_] : std::string();
    if (clock_ && *clock_ < row.cells.size() && !row.cells[*clock_].empty()) {
      cell += " " + row.cells[*clock_];
    }
    return cell;
  }

  // Builds the point for one row, checks its place against the last stored point and appends it.
  // Equal neighbours are stored as they are and left to merge_duplicates.
  void read_row(std::size_t r) {
    const DelimitedRow row = table_.row(r);
    const int number = row.line;
    MeasuredPoint point;
    point.line = number;
    double step = 0;
    // Blank cells past the header's width are ignored, as trailing separators produce them. The
    // break records the line once, however many filled cells follow.
    for (std::size_t i = columns_.size(); i < row.cells.size(); ++i) {
      if (!row.cells[i].empty()) {
        extra_cells_.push_back(number);
        break;
      }
    }
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      const Column& column = columns_[i];
      const ColumnRole role = column.kind.role;
      if (role == ColumnRole::kOther) continue;
      // A short row reads as if its missing cells were blank: its tracers are then absent, while a
      // missing volume or elapsed time is refused.
      const std::string_view text =
          i < row.cells.size() ? std::string_view(row.cells[i]) : std::string_view{};
      if (i == axis_) {
        if (data_.date_times) {
          // Both values are days since 1970, so a sample at 19801 with a start at 19800.25 stands
          // at 0.75 days.
          point.time = date_times_[r] - *data_.production_start;
          // From the first sample, an earlier one is out of order (below).
          if (point.time < 0 && !start_is_first_sample_) {
            fail(number, i,
                 date_time_text(date_times_[r]) + " is before the production start " +
                     date_time_text(*data_.production_start));
          }
          // read_date_times has already parsed this cell, and the numeric reading below would
          // reject it.
          continue;
        }
        const CellValue cell = read_cell(text, table_.decimal_comma);
        if (cell.kind == CellValue::Kind::kMissing)
          fail(number, i, "the " + axis_name() + " is blank");
        // A detection-limit entry such as <0.5 is refused here, because number_in accepts plain
        // numbers and nothing else. The scale turns the file's unit into bbl or days: 36 hours
        // become 1.5.
        const double value = number_in(text, cell, number, i) * column.kind.scale;
        if (role == ColumnRole::kVolume) {
          point.volume = value;
        } else {
          point.time = value;
        }
      } else if (role == ColumnRole::kStep) {
        const CellValue cell = read_cell(text, table_.decimal_comma);
        // A blank step stays 0, which leaves the row at its own volume.
        if (cell.kind != CellValue::Kind::kMissing) {
          step = number_in(text, cell, number, i) * column.kind.scale;
        }
      } else {
        // Whatever is neither A nor B is taken as C. That holds because other roles have been
        // dealt with by now: kOther is skipped above, and an unused time column was turned into
        // kOther. A new role needs its own branch before this one.
        const Tracer tracer = role == ColumnRole::kA   ? Tracer::kA
                              : role == ColumnRole::kB ? Tracer::kB
                                                       : Tracer::kC;
        std::optional<double>& value = tracer == Tracer::kA   ? point.a
                                       : tracer == Tracer::kB ? point.b
                                                              : point.c;
        value = concentration(text, number, i, tracer);
      }
    }
    // A row with the volume of its step (swctt's own response table) holds
    // the step's mean concentrations: it stands at the middle of the step,
    // where the model puts its own step means.
    point.volume -= step / 2;
    // The comparison uses the shifted volumes: a row at 10 with a step of 10 stands at 5, and a
    // following row at 30 with a step of 20 stands at 20.
    if (!data_.points.empty()) {
      const MeasuredPoint& before = data_.points.back();
      const double now = key(point), then = key(before);
      if (now == then) {
        // Otherwise an equal row passes. As the values never fall from row to row, equal ones end
        // up adjacent, which merge_duplicate_rows relies on.
        if (options_.duplicates == Duplicates::kRefuse) {
          fail(number, axis_,
               "the " + axis_name() + " is the row before's (line " + std::to_string(before.line) +
                   "): rows at the same " + axis_name() + " are refused (--duplicates refuse)");
        }
      } else if (!(now > then)) {
        // Written as a negation so that a NaN on either side fails too; a plain test for a smaller
        // value would let it through.
        fail(number, axis_,
             "the " + axis_name() + " does not increase (the row before has " + shown_axis(then) +
                 ")");
      }
    }
    data_.points.push_back(point);
  }

  // An axis value as the file writes it.
  std::string shown_axis(double value) const {
    // Undoes the conversion of read_row for messages: the start is added back to a date-time, and
    // 1.5 days in a column of hours is shown as 36.
    if (data_.date_times) return date_time_text(value + *data_.production_start);
    return double_text(value / columns_[axis_].kind.scale);
  }

  // The order check in read_row and the flag given to merge_duplicate_rows must choose the same
  // quantity, or rows found equal here would not be merged there.
  double key(const MeasuredPoint& p) const {
    return data_.axis == MeasuredAxis::kVolume ? p.volume : p.time;
  }

  // Numbers and missing cells return from the first switch. What gets past it is a value below the
  // detection limit, which is counted and then read as the options say.
  std::optional<double> concentration(std::string_view text, int number, std::size_t column,
                                      Tracer tracer) {
    const CellValue cell = read_cell(text, table_.decimal_comma);
    switch (cell.kind) {
      case CellValue::Kind::kNumber:
        return cell.value;
      case CellValue::Kind::kMissing:
        return std::nullopt;
      case CellValue::Kind::kNotAValue:
        // Called for its exception: the kind is not kNumber, so number_in throws and the break is
        // not reached.
        number_in(text, cell, number, column);
        break;
      case CellValue::Kind::kBelowDetection:
        break;
    }
    // Counted before the option is applied, so that values turned into missing ones also appear in
    // the note.
    ++censored_[static_cast<std::size_t>(tracer)];
    switch (options_.below_detection) {
      case BelowDetection::kMissing:
        return std::nullopt;
      case BelowDetection::kZero:
        return 0.0;
      case BelowDetection::kHalf:
      case BelowDetection::kLimit:
        break;
    }
    // A bare marker without a number works for missing and zero, which have returned by now, but
    // half and limit need a figure to work from.
    if (!cell.value) {
      std::string what(1, '\'');
      what.append(text).append(
          "' gives no detection limit for --below-detection half or limit: write it as '<LIMIT' "
          "(<0.5), or read it as missing or zero");
      fail(number, column, what);
    }
    // For <0.5 this gives 0.25 with half and 0.5 with limit.
    return options_.below_detection == BelowDetection::kHalf ? *cell.value / 2 : *cell.value;
  }

  // Leaves the points strictly increasing along the axis. When duplicates are refused, read_row
  // has already thrown, so there is nothing to merge here.
  void merge_duplicates() {
    const MergedRows merged =
        merge_duplicate_rows(data_.points, data_.axis == MeasuredAxis::kVolume);
    if (merged.lines.empty()) return;
    const std::string at = data_.axis == MeasuredAxis::kVolume ? "volume" : "time";
    data_.notes.push_back(std::to_string(merged.rows) + " rows at " +
                          std::to_string(merged.lines.size()) + " " + at +
                          (merged.lines.size() == 1 ? "" : "s") +
                          " averaged, each tracer over the rows that hold it (from " +
                          lines_text(merged.lines) + "; --duplicates refuse refuses them)");
  }

  // Runs after the rows, because the counts of censored values and the lines with extra cells are
  // complete only then.
  void add_notes() {
    if (!data_.passed_over.empty()) {
      data_.notes.push_back((data_.passed_over.size() == 1 ? "column " : "columns ") +
                            joined(data_.passed_over) +
                            " passed over: no known role (give one with --columns)");
    }
    const std::size_t total = censored_[0] + censored_[1] + censored_[2];
    if (total > 0) {
      std::vector<std::string> counts;
      // Tracers without such values are left out: three for A and one for C read as "4 values
      // below the detection limit (CA 3, CC 1)".
      for (const Tracer tracer : kMeasuredTracers) {
        const std::size_t n = censored_[static_cast<std::size_t>(tracer)];
        if (n > 0) counts.push_back(std::string(tracer_name(tracer)) + " " + std::to_string(n));
      }
      const char* as = options_.below_detection == BelowDetection::kMissing ? "missing"
                       : options_.below_detection == BelowDetection::kZero  ? "zero"
                       : options_.below_detection == BelowDetection::kHalf  ? "half the limit"
                                                                            : "the limit";
      data_.notes.push_back(std::to_string(total) + (total == 1 ? " value" : " values") +
                            " below the detection limit (" + joined(counts) + ") read as " + as +
                            " (--below-detection missing|zero|half|limit)");
    }
    // The hint about decimal commas is added for a comma separator alone: there 0,5 splits into
    // the cells 0 and 5 and makes the row one cell longer than the header.
    if (!extra_cells_.empty()) {
      data_.notes.push_back(lines_text(extra_cells_) +
                            (extra_cells_.size() == 1 ? " has" : " have") +
                            " more cells than the header's " + std::to_string(columns_.size()) +
                            ": those beyond are passed over" +
                            (table_.separator == ',' ? " (a decimal comma in a comma-separated "
                                                       "file splits a number in two)"
                                                     : ""));
    }
    // The option has an effect on date-times alone, so the user is told when it was given for a
    // volume or an elapsed time.
    if (options_.production_start && !data_.date_times) {
      data_.notes.push_back("--production-start is not used: the rows stand at " +
                            std::string(data_.axis == MeasuredAxis::kVolume
                                            ? "volumes"
                                            : "times since the production start"));
    }
  }

  std::string axis_name() const { return data_.axis == MeasuredAxis::kVolume ? "volume" : "time"; }

  // Callers deal with missing cells before they come here, so that a blank is not reported as text
  // that is not a number.
  double number_in(std::string_view text, const CellValue& cell, int number,
                   std::size_t column) const {
    if (cell.kind != CellValue::Kind::kNumber) {
      // Built by appending: g++ 12 warns falsely (-Wrestrict) on "'" + std::string.
      std::string what(1, '\'');
      what.append(text).append("' is not a number");
      fail(number, column, what);
    }
    return *cell.value;
  }

  [[noreturn]] void fail(int line, const std::string& what) const {
    throw Error("measured data " + shown_name(data_.name) + " line " + std::to_string(line) + ": " +
                what);
  }
  // The column counts from 0 and is shown from 1. It must be a valid index into columns_, so this
  // form suits the rows, after the header has been read.
  [[noreturn]] void fail(int line, std::size_t column, const std::string& what) const {
    throw Error("measured data " + shown_name(data_.name) + " line " + std::to_string(line) +
                " column " + std::to_string(column + 1) + " (" + columns_[column].header +
                "): " + what);
  }

  // A reference to the caller's options, which must outlive the reader; the entry functions use
  // the reader as a temporary, within the life of their argument.
  const DataReadOptions& options_;
  DelimitedText table_;
  MeasuredData data_;
  std::vector<Column> columns_;
  std::size_t axis_ = 0;                   ///< the column that places the rows
  std::vector<double> date_times_;         ///< of the rows, days since 1970, on a date-time axis
  std::array<std::size_t, 3> censored_{};  ///< values below the detection limit, per tracer
  bool start_is_first_sample_ = false;
  std::optional<std::size_t> clock_;  ///< the clock times' column beside the dates
  std::vector<int> extra_cells_;      ///< lines with more cells than the header
};

}  // namespace

const char* tracer_name(Tracer tracer) {
  return tracer == Tracer::kA ? "CA" : tracer == Tracer::kB ? "CB" : "CC";
}

std::size_t MeasuredData::count(Tracer tracer) const {
  std::size_t n = 0;
  for (std::size_t i = 0; i < points.size(); ++i) n += value(i, tracer).has_value() ? 1 : 0;
  return n;
}

double MeasuredData::peak(Tracer tracer) const {
  double peak = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    // Signs are dropped, so -3 and 2 give a peak of 3.
    if (value(i, tracer)) peak = std::max(peak, std::abs(*value(i, tracer)));
  }
  return peak;
}

std::string MeasuredData::missing_column_hint(Tracer tracer) const {
  if (has(tracer)) return {};
  // Starts with a semicolon because the text is meant to be appended to a failure message.
  std::string hint = "; the measured data have no column for " + std::string(tracer_name(tracer));
  if (!passed_over.empty()) {
    std::string list;
    for (const std::string& column : passed_over) list += (list.empty() ? "" : ", ") + column;
    hint +=
        ", and passed over " + std::string(passed_over.size() == 1 ? "column " : "columns ") + list;
  }
  return hint +
         ": name it as docs/guide/measured-data.md lists, or give its role with --columns "
         "'HEADER=" +
         std::string(tracer == Tracer::kA   ? "A"
                     : tracer == Tracer::kB ? "B"
                                            : "C") +
         "'";
}

std::string MeasuredData::label(Tracer tracer) const {
  const std::string& header = tracer_headers[static_cast<std::size_t>(tracer)];
  return header.empty() ? tracer_name(tracer) : header;
}

std::string MeasuredData::unit(Tracer tracer) const {
  const std::string& header = tracer_headers[static_cast<std::size_t>(tracer)];
  // Works backwards from the last closing bracket, so "MeOH (lab 2) (ppm)" gives ppm. The opening
  // one must be of the same sort; without it the unit is empty.
  const std::size_t close = header.find_last_of(")]");
  if (close == std::string::npos) return "";
  const std::size_t open = header.find_last_of(header[close] == ')' ? '(' : '[', close);
  if (open == std::string::npos) return "";
  const std::string inside = header.substr(open + 1, close - open - 1);
  const std::size_t first = inside.find_first_not_of(' ');
  // Brackets that are empty or hold nothing but blanks give no unit; otherwise the blanks at both
  // ends are cut, so "( ppm )" gives ppm.
  if (first == std::string::npos) return "";
  return inside.substr(first, inside.find_last_not_of(' ') - first + 1);
}

MeasuredData read_measured_data(std::istream& in, const std::string& name,
                                const DataReadOptions& options) {
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw Error("measured data " + shown_name(name) + ": cannot be read");
  // The view points into the stream's own buffer and spares a copy of the text; the buffer lives
  // until the call has returned.
  return read_measured_text(text.view(), name, options);
}

MeasuredData read_measured_text(std::string_view text, const std::string& name,
                                const DataReadOptions& options) {
  return MeasuredReader(name, options).read(text);
}

MeasuredData read_measured_file(const std::string& path, const DataReadOptions& options) {
  // The temporary from read_input lasts until the whole expression is done, so its text stays
  // valid during read. The path doubles as the name in messages.
  return MeasuredReader(path, options).read(read_input(path, "measured data").text);
}

}  // namespace swctt
