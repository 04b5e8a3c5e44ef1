#include "fit/data/column_roles.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "state/error.h"

namespace swctt {

namespace {

constexpr int kUsage = 2;

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

std::string_view unquoted(std::string_view header) {
  header = trim(header);
  if (header.size() >= 2 && header.front() == '"' && header.back() == '"') {
    header = header.substr(1, header.size() - 2);
  }
  return header;
}

std::string lower_without_separators(std::string_view text) {
  std::string name;
  for (const char c : text) {
    if (c == ' ' || c == '\t' || c == '_' || c == '-') continue;
    name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return name;
}

struct Name {
  std::string_view name;
  ColumnRole role;
};

// The last volume and concentration rows: the columns of swctt's own response
// CSV (QCUM_bbl, QSTEP_bbl, CAAVE_conc, CBAVE_conc), whose unit follows an
// underscore. The cover tracer is an alcohol that neither partitions nor
// reacts; ethanol is left out, being the product of the commonest ester.
constexpr std::array<Name, 43> kNames{{
    {"qcum", ColumnRole::kVolume},
    {"q", ColumnRole::kVolume},
    {"volume", ColumnRole::kVolume},
    {"bbl", ColumnRole::kVolume},
    {"bbls", ColumnRole::kVolume},
    {"cumulativevolume", ColumnRole::kVolume},
    {"ca", ColumnRole::kA},
    {"caave", ColumnRole::kA},
    {"a", ColumnRole::kA},
    {"cb", ColumnRole::kB},
    {"cbave", ColumnRole::kB},
    {"b", ColumnRole::kB},
    {"cc", ColumnRole::kC},
    {"ccave", ColumnRole::kC},
    {"c", ColumnRole::kC},
    {"cover", ColumnRole::kC},
    {"covertracer", ColumnRole::kC},
    {"methanol", ColumnRole::kC},
    {"meoh", ColumnRole::kC},
    {"propanol", ColumnRole::kC},
    {"npropanol", ColumnRole::kC},
    {"isopropanol", ColumnRole::kC},
    {"2propanol", ColumnRole::kC},
    {"ipa", ColumnRole::kC},
    {"time", ColumnRole::kDays},
    {"t", ColumnRole::kDays},
    {"days", ColumnRole::kDays},
    {"day", ColumnRole::kDays},
    {"timedays", ColumnRole::kDays},
    {"elapsed", ColumnRole::kDays},
    {"elapsedtime", ColumnRole::kDays},
    {"productiontime", ColumnRole::kDays},
    {"hours", ColumnRole::kHours},
    {"hour", ColumnRole::kHours},
    {"hrs", ColumnRole::kHours},
    {"hr", ColumnRole::kHours},
    {"timehours", ColumnRole::kHours},
    {"qcumbbl", ColumnRole::kVolume},
    {"caaveconc", ColumnRole::kA},
    {"cbaveconc", ColumnRole::kB},
    {"qstep", ColumnRole::kStep},
    {"qstepbbl", ColumnRole::kStep},
    {"qstepbbls", ColumnRole::kStep},
}};

// The roles --columns takes.
constexpr std::array<Name, 11> kRoleNames{{
    {"volume", ColumnRole::kVolume},
    {"step", ColumnRole::kStep},
    {"days", ColumnRole::kDays},
    {"time", ColumnRole::kDays},
    {"hours", ColumnRole::kHours},
    {"a", ColumnRole::kA},
    {"b", ColumnRole::kB},
    {"c", ColumnRole::kC},
    {"cover", ColumnRole::kC},
    {"none", ColumnRole::kOther},
    {"ignore", ColumnRole::kOther},
}};

bool one_of(const std::string& unit, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), unit) != names.end();
}

}  // namespace

std::string normalised_header(std::string_view header) {
  header = unquoted(header);
  return lower_without_separators(header.substr(0, header.find('(')));
}

std::string header_unit(std::string_view header) {
  header = unquoted(header);
  const auto open = header.find('(');
  if (open == std::string_view::npos) return {};
  const auto close = header.find(')', open);
  return lower_without_separators(header.substr(
      open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1));
}

ColumnRole role_of(std::string_view header, const std::vector<ColumnAssignment>& assigned,
                   const std::string& where) {
  const std::string key = normalised_header(header);
  for (const ColumnAssignment& a : assigned) {
    if (a.key == key) return a.role;
  }
  ColumnRole role = ColumnRole::kOther;
  for (const Name& n : kNames) {
    if (n.name == key) role = n.role;
  }
  if (role != ColumnRole::kDays && role != ColumnRole::kHours) return role;
  // A time's unit in parentheses says which; without one the name does.
  const std::string unit = header_unit(header);
  if (unit.empty()) return role;
  if (one_of(unit, {"d", "day", "days"})) return ColumnRole::kDays;
  if (one_of(unit, {"h", "hr", "hrs", "hour", "hours"})) return ColumnRole::kHours;
  throw Error(where + ": the time's unit '" + unit + "' is not days or hours");
}

std::string role_text(ColumnRole role) {
  switch (role) {
    case ColumnRole::kVolume:
      return "the volume";
    case ColumnRole::kStep:
      return "the volume of a step";
    case ColumnRole::kDays:
    case ColumnRole::kHours:
      return "the time";
    case ColumnRole::kA:
      return "the concentration of A";
    case ColumnRole::kB:
      return "the concentration of B";
    case ColumnRole::kC:
      return "the concentration of the cover tracer";
    case ColumnRole::kOther:
      break;
  }
  return "nothing";
}

ColumnAssignment column_assignment(std::string_view header, std::string_view role) {
  const std::string item = std::string(header) + "=" + std::string(role);
  ColumnAssignment a;
  a.header = std::string(trim(header));
  if (a.header.empty()) {
    throw Error("--columns: '" + item + "' is not of the form HEADER=ROLE", kUsage);
  }
  a.key = normalised_header(a.header);
  const std::string name = lower_without_separators(role);
  const auto known = std::find_if(kRoleNames.begin(), kRoleNames.end(),
                                  [&](const Name& n) { return n.name == name; });
  if (known == kRoleNames.end()) {
    throw Error("--columns: '" + item + "': '" + std::string(trim(role)) +
                    "' is not a column role (volume, step, days, hours, A, B, C or none)",
                kUsage);
  }
  a.role = known->role;
  return a;
}

std::vector<ColumnAssignment> parse_column_roles(const std::string& text) {
  std::vector<ColumnAssignment> assigned;
  std::string_view rest = text;
  while (!rest.empty()) {
    const auto comma = rest.find(',');
    const std::string item(trim(rest.substr(0, comma)));
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    if (item.empty()) continue;
    const auto equals = item.rfind('=');
    if (equals == std::string::npos) {
      throw Error("--columns: '" + item + "' is not of the form HEADER=ROLE", kUsage);
    }
    ColumnAssignment a = column_assignment(std::string_view(item).substr(0, equals),
                                           std::string_view(item).substr(equals + 1));
    for (const ColumnAssignment& other : assigned) {
      if (other.key == a.key) {
        throw Error("--columns: the column '" + a.header + "' is given twice", kUsage);
      }
    }
    assigned.push_back(std::move(a));
  }
  return assigned;
}

}  // namespace swctt
