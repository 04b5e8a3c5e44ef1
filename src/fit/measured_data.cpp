#include "fit/measured_data.h"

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

enum class Role { kVolume, kStep, kA, kB, kOther };

struct Column {
  Role role = Role::kOther;
  std::string header;  ///< as written, for messages
};

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Lower case, blanks and underscores out, a unit in parentheses cut off,
// surrounding quotes removed.
std::string normalised(std::string_view header) {
  header = trim(header);
  if (header.size() >= 2 && header.front() == '"' && header.back() == '"') {
    header = header.substr(1, header.size() - 2);
  }
  header = header.substr(0, header.find('('));
  std::string name;
  for (const char c : header) {
    if (c == ' ' || c == '\t' || c == '_') continue;
    name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return name;
}

Role role_of(std::string_view header) {
  struct Name {
    std::string_view name;
    Role role;
  };
  // The last rows: the columns of swctt's own response CSV (QCUM_bbl,
  // QSTEP_bbl, CAAVE_conc, CBAVE_conc), whose unit follows an underscore.
  static constexpr std::array<Name, 18> kNames{{
      {"qcum", Role::kVolume},    {"q", Role::kVolume},      {"volume", Role::kVolume},
      {"bbl", Role::kVolume},     {"bbls", Role::kVolume},   {"cumulativevolume", Role::kVolume},
      {"ca", Role::kA},           {"caave", Role::kA},       {"a", Role::kA},
      {"cb", Role::kB},           {"cbave", Role::kB},       {"b", Role::kB},
      {"qcumbbl", Role::kVolume}, {"caaveconc", Role::kA},   {"cbaveconc", Role::kB},
      {"qstep", Role::kStep},     {"qstepbbl", Role::kStep}, {"qstepbbls", Role::kStep},
  }};
  const std::string name = normalised(header);
  for (const Name& n : kNames) {
    if (n.name == name) return n.role;
  }
  return Role::kOther;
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
  explicit CsvReader(const std::string& name) { data_.name = name; }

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
  void read_header(std::string_view line, int number) {
    int volume = 0;
    int step = 0;
    int a = 0;
    int b = 0;
    for (const std::string& header : split(line)) {
      Column column{role_of(header), std::string(header)};
      int* seen = column.role == Role::kVolume ? &volume
                  : column.role == Role::kStep ? &step
                  : column.role == Role::kA    ? &a
                  : column.role == Role::kB    ? &b
                                               : nullptr;
      const int index = static_cast<int>(columns_.size()) + 1;
      if (seen != nullptr && *seen != 0) {
        fail(number, "columns " + std::to_string(*seen) + " and " + std::to_string(index) +
                         " both name the " + role_text(column.role));
      }
      if (seen != nullptr) *seen = index;
      columns_.push_back(std::move(column));
    }
    if (volume == 0) {
      fail(number, "no column for the cumulative produced volume (a header QCUM, VOLUME or BBL)");
    }
    if (a == 0 && b == 0) fail(number, "no column for A or B (a header CA or CB)");
    data_.has_a = a != 0;
    data_.has_b = b != 0;
  }

  void read_row(std::string_view line, int number) {
    const std::vector<std::string> fields = split(line);
    MeasuredPoint point;
    point.line = number;
    std::size_t volume_column = 0;
    double step = 0;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      const Column& column = columns_[i];
      if (column.role == Role::kOther) continue;
      const std::string_view text = i < fields.size() ? std::string_view(fields[i]) : std::string_view{};
      if (column.role == Role::kVolume) {
        if (text.empty()) fail(number, i, "the volume is blank");
        point.volume = number_in(text, number, i);
        volume_column = i;
      } else if (column.role == Role::kStep) {
        if (!text.empty()) step = number_in(text, number, i);
      } else if (!text.empty()) {
        (column.role == Role::kA ? point.a : point.b) = number_in(text, number, i);
      }
    }
    // A row with the volume of its step (swctt's own response table) holds
    // the step's mean concentrations: it stands at the middle of the step,
    // where the model puts its own step means.
    point.volume -= step / 2;
    if (!data_.points.empty() && !(point.volume > data_.points.back().volume)) {
      fail(number, volume_column, "the volume does not increase (the row before has " +
                                      double_text(data_.points.back().volume) + ")");
    }
    data_.points.push_back(point);
  }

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

  static std::string role_text(Role role) {
    return role == Role::kVolume ? "volume"
           : role == Role::kStep ? "volume of a step"
           : role == Role::kA    ? "concentration of A"
                                 : "concentration of B";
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
                " column " +
                std::to_string(column + 1) + " (" + columns_[column].header + "): " + what);
  }

  MeasuredData data_;
  std::vector<Column> columns_;
};

}  // namespace

const char* tracer_name(Tracer tracer) { return tracer == Tracer::kA ? "CA" : "CB"; }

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

MeasuredData read_measured_data(std::istream& in, const std::string& name) {
  return CsvReader(name).read(in);
}

MeasuredData read_measured_file(const std::string& path) {
  std::istringstream in(read_input(path, "measured data").text);
  return read_measured_data(in, path);
}

}  // namespace swctt
