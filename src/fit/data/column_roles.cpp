/*
 * Decides what each column of a measured data file holds and the factor that brings its values to
 * bbl or days. A header is split into a normalised name and a unit; column_kind looks the name up
 * among the --columns assignments, then the tracer names, then the axis names, and lets the unit
 * set the scale. parse_column_roles builds those assignments beforehand with the same
 * normalised_header, and that shared key is what makes the two sides match.
 */
#include "fit/data/column_roles.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "state/error.h"

namespace swctt {

namespace {

constexpr int kUsage = 2;

// Gives a view into the caller's text, which must outlive it; a text of blanks alone gives an
// empty view.
std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

std::string_view unquoted(std::string_view header) {
  header = trim(header);
  // The size test keeps a single quote mark from counting as both the opening and the closing one.
  if (header.size() >= 2 && header.front() == '"' && header.back() == '"') {
    header = header.substr(1, header.size() - 2);
  }
  return header;
}

// The characters in left_out are dropped and the others lowered, through unsigned char because
// tolower is undefined for negative values such as the bytes of UTF-8 text.
std::string lower_without(std::string_view text, std::string_view left_out) {
  std::string name;
  for (const char c : text) {
    if (left_out.find(c) != std::string_view::npos) continue;
    name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return name;
}

std::string lower_without_separators(std::string_view text) {
  return lower_without(text, " \t_-.");
}

// Names are compared exactly with normalised text, so an entry has to be in lower case without
// blanks, underscores, hyphens or points. A slash is not dropped, hence "date/time".
struct Name {
  std::string_view name;
  ColumnRole role;
};

// The names of the columns that place the rows; the tracers' are in
// tracer_names.cpp. The last rows are the columns of swctt's own response
// CSV (QCUM_bbl, QSTEP_bbl), whose unit follows an underscore.
constexpr std::array<Name, 43> kAxisNames{{
    {"qcum", ColumnRole::kVolume},
    {"q", ColumnRole::kVolume},
    {"volume", ColumnRole::kVolume},
    {"vol", ColumnRole::kVolume},
    {"bbl", ColumnRole::kVolume},
    {"bbls", ColumnRole::kVolume},
    {"cumulativevolume", ColumnRole::kVolume},
    {"cumvol", ColumnRole::kVolume},
    {"cumvolume", ColumnRole::kVolume},
    {"cumulativeproduction", ColumnRole::kVolume},
    {"cumprod", ColumnRole::kVolume},
    {"producedvolume", ColumnRole::kVolume},
    {"cumulativeproducedvolume", ColumnRole::kVolume},
    {"time", ColumnRole::kDays},
    {"t", ColumnRole::kDays},
    {"days", ColumnRole::kDays},
    {"day", ColumnRole::kDays},
    {"timedays", ColumnRole::kDays},
    {"elapsed", ColumnRole::kDays},
    {"elapsedtime", ColumnRole::kDays},
    {"productiontime", ColumnRole::kDays},
    {"sampletime", ColumnRole::kDays},
    {"samplingtime", ColumnRole::kDays},
    {"hours", ColumnRole::kHours},
    {"hour", ColumnRole::kHours},
    {"hrs", ColumnRole::kHours},
    {"hr", ColumnRole::kHours},
    {"timehours", ColumnRole::kHours},
    {"minutes", ColumnRole::kMinutes},
    {"min", ColumnRole::kMinutes},
    {"mins", ColumnRole::kMinutes},
    {"seconds", ColumnRole::kSeconds},
    {"date", ColumnRole::kDateTime},
    {"datetime", ColumnRole::kDateTime},
    {"date/time", ColumnRole::kDateTime},
    {"dateandtime", ColumnRole::kDateTime},
    {"timestamp", ColumnRole::kDateTime},
    {"sampledate", ColumnRole::kDateTime},
    {"samplingdate", ColumnRole::kDateTime},
    {"qcumbbl", ColumnRole::kVolume},
    {"qstep", ColumnRole::kStep},
    {"qstepbbl", ColumnRole::kStep},
    {"qstepbbls", ColumnRole::kStep},
}};

// The roles --columns takes.
constexpr std::array<Name, 16> kRoleNames{{
    {"volume", ColumnRole::kVolume},
    {"step", ColumnRole::kStep},
    {"days", ColumnRole::kDays},
    {"time", ColumnRole::kDays},
    {"hours", ColumnRole::kHours},
    {"minutes", ColumnRole::kMinutes},
    {"seconds", ColumnRole::kSeconds},
    {"datetime", ColumnRole::kDateTime},
    {"date", ColumnRole::kDateTime},
    {"a", ColumnRole::kA},
    {"b", ColumnRole::kB},
    {"c", ColumnRole::kC},
    {"cover", ColumnRole::kC},
    {"none", ColumnRole::kOther},
    {"ignore", ColumnRole::kOther},
    {"other", ColumnRole::kOther},
}};

struct Unit {
  std::initializer_list<std::string_view> names;
  double scale;  ///< bbl or days per unit
  // Set only in kTimeUnits, where it ties a unit to its role for both column_kind and days_per.
  ColumnRole time_role = ColumnRole::kOther;
};

// 1 bbl is 0.158987294928 m3 (42 US gallons of 231 cubic inches), 1 ft3
// 0.028316846592 m3; M is the oil field's thousand.
constexpr double kM3PerBbl = 0.158987294928;
// The names are compared with header_unit's text, which loses its blanks but keeps points and
// underscores: "US gal" is found as "usgal". The scale multiplies a value into bbl, so 1 m3 counts
// as about 6.29 bbl.
const std::array<Unit, 7> kVolumeUnits{{
    {{"bbl", "bbls", "barrel", "barrels", "stb", "rb"}, 1},
    {{"m3", "m^3", "m\xC2\xB3", "cubicmetres", "cubicmeters", "sm3"}, 1 / kM3PerBbl},
    {{"l", "litre", "liter", "litres", "liters"}, 0.001 / kM3PerBbl},
    {{"gal", "gallon", "gallons", "usgal"}, 1.0 / 42},
    {{"ft3", "ft^3", "ft\xC2\xB3", "cf", "cuft", "scf"}, 0.028316846592 / kM3PerBbl},
    {{"mbbl", "kbbl", "mstb"}, 1e3},
    {{"mmbbl", "mmstb"}, 1e6},
}};
const std::array<Unit, 4> kTimeUnits{{
    {{"d", "day", "days"}, 1, ColumnRole::kDays},
    {{"h", "hr", "hrs", "hour", "hours"}, 1.0 / 24, ColumnRole::kHours},
    {{"min", "mins", "minute", "minutes"}, 1.0 / 1440, ColumnRole::kMinutes},
    {{"s", "sec", "secs", "second", "seconds"}, 1.0 / 86400, ColumnRole::kSeconds},
}};

// The pointer leads into the table itself, which is static, so it stays valid; null means the unit
// is unknown.
template <std::size_t N>
const Unit* unit_named(const std::array<Unit, N>& units, const std::string& unit) {
  for (const Unit& u : units) {
    if (std::find(u.names.begin(), u.names.end(), unit) != u.names.end()) return &u;
  }
  return nullptr;
}

// The reverse lookup of kTimeUnits, from role to scale: kHours gives 1/24. A role that is not in
// the table gives 1.
double days_per(ColumnRole role) {
  for (const Unit& u : kTimeUnits) {
    if (u.time_role == role) return u.scale;
  }
  return 1;
}

// The position of a unit's opening parenthesis or bracket.
std::size_t unit_start(std::string_view header) { return header.find_first_of("(["); }

}  // namespace

// A kDateTime column is left out: it has no unit to look up and no scale to days.
bool is_elapsed_time(ColumnRole role) {
  return role == ColumnRole::kDays || role == ColumnRole::kHours || role == ColumnRole::kMinutes ||
         role == ColumnRole::kSeconds;
}

std::string normalised_header(std::string_view header) {
  header = unquoted(header);
  // The unit is cut off before the separators are dropped, so "Q_cum (bbl)" becomes "qcum".
  // Without a bracket unit_start gives npos and the whole header is kept.
  return lower_without_separators(header.substr(0, unit_start(header)));
}

std::string header_unit(std::string_view header) {
  header = unquoted(header);
  const auto open = unit_start(header);
  if (open == std::string_view::npos) return {};
  // The closing mark must be of the same kind as the opening one. When it is missing, the rest of
  // the header is taken as the unit, so "Volume [m3" still gives "m3".
  const auto close = header.find(header[open] == '(' ? ')' : ']', open);
  return lower_without(
      header.substr(open + 1,
                    close == std::string_view::npos ? std::string_view::npos : close - open - 1),
      " \t");
}

// The caller's `where` only opens the error messages. A header no list knows keeps the role
// ColumnKind starts with, and a tracer's unit is passed on in kind.unit without being checked or
// scaled.
ColumnKind column_kind(std::string_view header, const std::vector<ColumnAssignment>& assigned,
                       const std::string& where) {
  ColumnKind kind;
  const std::string key = normalised_header(header);
  kind.unit = header_unit(header);
  const auto given = std::find_if(assigned.begin(), assigned.end(),
                                  [&](const ColumnAssignment& a) { return a.key == key; });
  // An assignment comes first, so --columns can override a name that would otherwise be
  // recognised.
  if (given != assigned.end()) {
    kind.role = given->role;
    kind.assigned = true;
  } else if (const TracerName* name = find_tracer_name(key)) {
    // Only this branch sets kind.name; a tracer column given by --columns goes without it.
    kind.name = name;
    kind.role = name->tracer == Tracer::kA   ? ColumnRole::kA
                : name->tracer == Tracer::kB ? ColumnRole::kB
                                             : ColumnRole::kC;
  } else {
    // The loop does not stop at a match, so a name entered twice in the table would take its last
    // role.
    for (const Name& n : kAxisNames) {
      if (n.name == key) kind.role = n.role;
    }
  }
  if (kind.role == ColumnRole::kVolume || kind.role == ColumnRole::kStep) {
    // Without a unit the scale stays as ColumnKind has it. "QSTEP_bbl" comes this way too: its
    // unit is part of the name "qstepbbl", not in brackets.
    if (kind.unit.empty()) return kind;
    const Unit* unit = unit_named(kVolumeUnits, kind.unit);
    if (unit == nullptr) {
      throw Error(where + ": the volume's unit '" + kind.unit +
                  "' is not bbl, m3, L, gal, ft3, Mbbl or MMbbl");
    }
    kind.scale = unit->scale;
  } else if (is_elapsed_time(kind.role)) {
    // A time's unit says which, unless --columns said it; without one the name does.
    if (!kind.unit.empty() && !kind.assigned) {
      const Unit* unit = unit_named(kTimeUnits, kind.unit);
      if (unit == nullptr) {
        throw Error(where + ": the time's unit '" + kind.unit +
                    "' is not s, min, h or d (seconds, minutes, hours or days)");
      }
      // "Time (h)" is first kDays by its name, then becomes kHours here and gets the scale 1/24
      // below. Had --columns said days for it, the "h" would be ignored and the scale would be 1.
      kind.role = unit->time_role;
    }
    kind.scale = days_per(kind.role);
  }
  return kind;
}

// The wording joins the roles that serve one purpose: elapsed times and dates alike read "the
// time", so the text cannot tell them apart.
std::string role_text(ColumnRole role) {
  switch (role) {
    case ColumnRole::kVolume:
      return "the volume";
    case ColumnRole::kStep:
      return "the volume of a step";
    case ColumnRole::kDays:
    case ColumnRole::kHours:
    case ColumnRole::kMinutes:
    case ColumnRole::kSeconds:
    case ColumnRole::kDateTime:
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
  // Put together again from its two halves so that the messages can quote the item.
  const std::string item = std::string(header) + "=" + std::string(role);
  ColumnAssignment a;
  a.header = std::string(trim(header));
  if (a.header.empty()) {
    throw Error("--columns: '" + item + "' is not of the form HEADER=ROLE", kUsage);
  }
  // The key drops the unit and the separators, so an assignment for "Sample Time" also fits a
  // column headed "sample_time (h)".
  a.key = normalised_header(a.header);
  // The role is normalised like a header's name, so "Date-Time" is found as "datetime".
  const std::string name = lower_without_separators(role);
  const auto known = std::find_if(kRoleNames.begin(), kRoleNames.end(),
                                  [&](const Name& n) { return n.name == name; });
  if (known == kRoleNames.end()) {
    throw Error("--columns: '" + item + "': '" + std::string(trim(role)) +
                    "' is not a column role (volume, step, days, hours, minutes, seconds, "
                    "datetime, A, B, C or none)",
                kUsage);
  }
  a.role = known->role;
  return a;
}

// Splits the list at its commas, so a header that contains a comma cannot be assigned through this
// text.
std::vector<ColumnAssignment> parse_column_roles(const std::string& text) {
  std::vector<ColumnAssignment> assigned;
  std::string_view rest = text;
  while (!rest.empty()) {
    const auto comma = rest.find(',');
    const std::string item(trim(rest.substr(0, comma)));
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    // Empty items are passed over: "x=A,,y=B," gives two assignments.
    if (item.empty()) continue;
    // The last equals sign divides the item, so the header may contain one itself: "a=b=volume"
    // assigns volume to "a=b".
    const auto equals = item.rfind('=');
    if (equals == std::string::npos) {
      throw Error("--columns: '" + item + "' is not of the form HEADER=ROLE", kUsage);
    }
    ColumnAssignment a = column_assignment(std::string_view(item).substr(0, equals),
                                           std::string_view(item).substr(equals + 1));
    for (const ColumnAssignment& other : assigned) {
      // Keys are compared, not the headers as typed: "Vol (bbl)=volume,VOL=none" is refused, as
      // both have the key "vol". column_kind takes the first match, so a second assignment would
      // otherwise be ignored without a word.
      if (other.key == a.key) {
        throw Error("--columns: the column '" + a.header + "' is given twice", kUsage);
      }
    }
    assigned.push_back(std::move(a));
  }
  return assigned;
}

}  // namespace swctt
