#include "fit/data/measured_data.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <sstream>
#include <string_view>

#include "input/input_file.h"
#include "output/number_text.h"
#include "state/error.h"
#include "state/shown_text.h"

namespace swctt {

namespace {

struct Column {
  ColumnRole role = ColumnRole::kOther;
  std::string header;  ///< as written, for messages
};

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// The fields of a row, separated by commas, blanks around them left out. A
// field in double quotes, as spreadsheet programs write, may hold commas,
// and a doubled quote stands for one; the quotes are not part of it.
std::vector<std::string> split(std::string_view line) {
  std::vector<std::string> fields;
  for (;;) {
    line = trim(line);
    std::string field;
    if (line.starts_with('"')) {
      std::size_t i = 1;
      for (; i < line.size(); ++i) {
        if (line[i] != '"') {
          field += line[i];
        } else if (i + 1 < line.size() && line[i + 1] == '"') {
          field += '"';
          ++i;
        } else {
          break;
        }
      }
      line.remove_prefix(std::min(i + 1, line.size()));
      // Whatever stands between the closing quote and the comma joins the field.
      const auto comma = line.find(',');
      field += trim(line.substr(0, comma));
      fields.push_back(std::string(trim(field)));
      if (comma == std::string_view::npos) return fields;
      line.remove_prefix(comma + 1);
      continue;
    }
    const auto comma = line.find(',');
    fields.emplace_back(trim(line.substr(0, comma)));
    if (comma == std::string_view::npos) return fields;
    line.remove_prefix(comma + 1);
  }
}

// A decimal number as from_chars reads it, with an optional leading "+", and
// a value too small for a double (1e-400) as 0; none for anything else.
std::optional<double> parse_number(std::string_view text) {
  const bool plus = text.starts_with('+');
  if (plus) text.remove_prefix(1);
  if (text.empty() || (plus && text.starts_with('-'))) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (end != text.data() + text.size()) return std::nullopt;
  if (error == std::errc::result_out_of_range) {
    // Out of range below, when the exponent is negative: the value is 0.
    const auto e = text.find_first_of("eE");
    if (e == std::string_view::npos || e + 1 >= text.size() || text[e + 1] != '-') {
      return std::nullopt;
    }
    return text.starts_with('-') ? -0.0 : 0.0;
  }
  if (error != std::errc() || !std::isfinite(value)) return std::nullopt;
  return value;
}

class CsvReader {
 public:
  CsvReader(const std::string& name, const std::vector<ColumnAssignment>& assigned)
      : assigned_(assigned) {
    data_.name = name;
  }

  MeasuredData read(std::istream& in) {
    std::string line;
    int number = 0;
    bool header_seen = false;
    while (std::getline(in, line)) {
      ++number;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // A byte-order mark, as spreadsheet programs write, is not part of the header.
      if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
      if (trim(line).empty()) continue;
      if (!header_seen) {
        read_header(line, number);
        header_seen = true;
      } else {
        read_row(line, number);
      }
    }
    if (in.bad()) fail_file("cannot be read");
    if (!header_seen) fail(std::max(number, 1), "no header row");
    if (data_.points.empty()) fail(number, "no measured rows after the header");
    return std::move(data_);
  }

 private:
  // The column of each role, from 1; 0 where there is none. Days and hours
  // are one role, the time.
  struct Seen {
    int volume = 0, step = 0, time = 0, a = 0, b = 0, c = 0;
    int* of(ColumnRole role) {
      switch (role) {
        case ColumnRole::kVolume:
          return &volume;
        case ColumnRole::kStep:
          return &step;
        case ColumnRole::kDays:
        case ColumnRole::kHours:
          return &time;
        case ColumnRole::kA:
          return &a;
        case ColumnRole::kB:
          return &b;
        case ColumnRole::kC:
          return &c;
        case ColumnRole::kOther:
          break;
      }
      return nullptr;
    }
  };

  void read_header(std::string_view line, int number) {
    Seen seen;
    std::vector<std::string> passed_over;
    for (const std::string& header : split(line)) {
      const int index = static_cast<int>(columns_.size()) + 1;
      const std::string where = "measured data " + shown_name(data_.name) + " line " +
                                std::to_string(number) + " column " + std::to_string(index) + " (" +
                                header + ")";
      Column column{role_of(header, assigned_, where), header};
      int* column_seen = seen.of(column.role);
      if (column_seen != nullptr && *column_seen != 0) {
        fail(number, "columns " + std::to_string(*column_seen) + " and " + std::to_string(index) +
                         " both name " + role_text(column.role));
      }
      if (column_seen != nullptr) *column_seen = index;
      if (column.role == ColumnRole::kOther) {
        passed_over.push_back(std::to_string(index) + " (" + header + ")");
      }
      columns_.push_back(std::move(column));
    }
    for (const ColumnAssignment& a : assigned_) {
      const bool found = std::any_of(columns_.begin(), columns_.end(), [&](const Column& c) {
        return normalised_header(c.header) == a.key;
      });
      if (!found) fail(number, "no column '" + a.header + "' (named by --columns)");
    }
    if (seen.volume == 0 && seen.time == 0) {
      fail(number,
           "no column for the cumulative produced volume or the time (a header QCUM, VOLUME, "
           "BBL, TIME or HOURS)");
    }
    if (seen.a == 0 && seen.b == 0 && seen.c == 0) {
      fail(number, "no column for A, B or the cover tracer (a header CA, CB or CC)");
    }
    data_.has_a = seen.a != 0;
    data_.has_b = seen.b != 0;
    data_.has_c = seen.c != 0;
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
        columns_[static_cast<std::size_t>(seen.time - 1)].role = ColumnRole::kOther;
      }
    } else {
      axis_ = static_cast<std::size_t>(seen.time - 1);
      data_.axis =
          columns_[axis_].role == ColumnRole::kHours ? MeasuredAxis::kHours : MeasuredAxis::kDays;
      data_.placed = false;
      if (seen.step != 0) {
        fail(number, "column " + std::to_string(seen.step) + " (" +
                         columns_[static_cast<std::size_t>(seen.step - 1)].header +
                         ") gives the volume of each row's step, which needs a volume column, "
                         "not a time");
      }
    }
    data_.axis_header = columns_[axis_].header;
    data_.axis_column = static_cast<int>(axis_) + 1;
    if (!passed_over.empty()) {
      std::string list;
      for (const std::string& column : passed_over) list += (list.empty() ? "" : ", ") + column;
      data_.notes.push_back((passed_over.size() == 1 ? "column " : "columns ") + list +
                            " passed over: no known role (give one with --columns)");
    }
  }

  void read_row(std::string_view line, int number) {
    const std::vector<std::string> fields = split(line);
    MeasuredPoint point;
    point.line = number;
    double step = 0;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      const Column& column = columns_[i];
      if (column.role == ColumnRole::kOther) continue;
      const std::string_view text =
          i < fields.size() ? std::string_view(fields[i]) : std::string_view{};
      if (i == axis_) {
        if (text.empty()) fail(number, i, "the " + axis_name() + " is blank");
        const double value = number_in(text, number, i);
        if (column.role == ColumnRole::kVolume) point.volume = value;
        if (column.role == ColumnRole::kDays) point.time = value;
        if (column.role == ColumnRole::kHours) point.time = value / 24;
      } else if (column.role == ColumnRole::kStep) {
        if (!text.empty()) step = number_in(text, number, i);
      } else if (!text.empty()) {
        std::optional<double>& value = column.role == ColumnRole::kA   ? point.a
                                       : column.role == ColumnRole::kB ? point.b
                                                                       : point.c;
        value = number_in(text, number, i);
      }
    }
    // A row with the volume of its step (swctt's own response table) holds
    // the step's mean concentrations: it stands at the middle of the step,
    // where the model puts its own step means.
    point.volume -= step / 2;
    if (!data_.points.empty()) {
      const MeasuredPoint& before = data_.points.back();
      const bool volume = data_.axis == MeasuredAxis::kVolume;
      if (!((volume ? point.volume : point.time) > (volume ? before.volume : before.time))) {
        const double shown = volume                               ? before.volume
                             : data_.axis == MeasuredAxis::kHours ? before.time * 24
                                                                  : before.time;
        fail(number, axis_,
             "the " + axis_name() + " does not increase (the row before has " + double_text(shown) +
                 ")");
      }
    }
    data_.points.push_back(point);
  }

  std::string axis_name() const { return data_.axis == MeasuredAxis::kVolume ? "volume" : "time"; }

  double number_in(std::string_view text, int number, std::size_t column) const {
    const std::optional<double> value = parse_number(text);
    if (!value) {
      // Built by appending: g++ 12 warns falsely (-Wrestrict) on "'" + std::string.
      std::string what(1, '\'');
      what.append(text).append("' is not a number");
      fail(number, column, what);
    }
    return *value;
  }

  [[noreturn]] void fail_file(const std::string& what) const {
    throw Error("measured data " + shown_name(data_.name) + ": " + what);
  }
  [[noreturn]] void fail(int line, const std::string& what) const {
    throw Error("measured data " + shown_name(data_.name) + " line " + std::to_string(line) + ": " +
                what);
  }
  [[noreturn]] void fail(int line, std::size_t column, const std::string& what) const {
    throw Error("measured data " + shown_name(data_.name) + " line " + std::to_string(line) +
                " column " + std::to_string(column + 1) + " (" + columns_[column].header +
                "): " + what);
  }

  const std::vector<ColumnAssignment>& assigned_;
  MeasuredData data_;
  std::vector<Column> columns_;
  std::size_t axis_ = 0;  ///< the column that places the rows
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
    if (value(i, tracer)) peak = std::max(peak, std::abs(*value(i, tracer)));
  }
  return peak;
}

std::string MeasuredData::label(Tracer tracer) const {
  const std::string& header = tracer_headers[static_cast<std::size_t>(tracer)];
  return header.empty() ? tracer_name(tracer) : header;
}

std::string MeasuredData::unit(Tracer tracer) const {
  const std::string& header = tracer_headers[static_cast<std::size_t>(tracer)];
  const std::size_t close = header.find_last_of(")]");
  if (close == std::string::npos) return "";
  const std::size_t open = header.find_last_of(header[close] == ')' ? '(' : '[', close);
  if (open == std::string::npos) return "";
  const std::string inside = header.substr(open + 1, close - open - 1);
  const std::size_t first = inside.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return inside.substr(first, inside.find_last_not_of(' ') - first + 1);
}

MeasuredData read_measured_data(std::istream& in, const std::string& name,
                                const std::vector<ColumnAssignment>& assigned) {
  return CsvReader(name, assigned).read(in);
}

MeasuredData read_measured_file(const std::string& path,
                                const std::vector<ColumnAssignment>& assigned) {
  std::istringstream in(read_input(path, "measured data").text);
  return read_measured_data(in, path, assigned);
}

}  // namespace swctt
