#include "fit_binding.h"

#include <pybind11/stl.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <sstream>
#include <utility>

#include "api/fit.h"
#include "deck_objects.h"
#include "errors.h"
#include "fit/command/spec_text.h"
#include "fit/data/rate_log.h"
#include "fit/data/time_axis.h"
#include "fit/outputs/summary.h"
#include "input/input_file.h"
#include "state/list_items.h"
#include "thread_pools.h"
#include "values.h"

namespace swctt::python {

namespace {

constexpr const char* kDataName = "<data>";
constexpr const char* kRatesName = "<rates>";

// A swctt::Error of the fit in Python's terms: its options named as the
// keywords are ("draws=", not "--draws"); a usage error is a ValueError.
template <class Work>
decltype(auto) in_keyword_terms(Work&& work) {
  try {
    return std::forward<Work>(work)();
  } catch (const Error& error) {
    const std::string message = keyword_message(error.what());
    if (error.status() == kUsageStatus) throw py::value_error(message);
    throw FitFailure(message);
  }
}

std::optional<double> side_of(const py::handle& value) {
  if (value.is_none()) return std::nullopt;
  return value.cast<double>();
}

// The names of a str "SOR,RATEK" or an iterable of str.
std::vector<std::string> names_of(const py::handle& value, const char* what) {
  if (py::isinstance<py::str>(value)) return free_names_of(value.cast<std::string>());
  std::vector<std::string> names;
  for (const py::handle item : value) {
    if (!py::isinstance<py::str>(item))
      throw py::type_error(std::string(what) + " are names (str)");
    names.push_back(upper_case(item.cast<std::string>()));
  }
  return names;
}

// Bounds from a str, an iterable of str or a mapping of name to (lo, hi),
// an open side None.
std::vector<BoundSpec> bounds_of_argument(const py::handle& bounds) {
  if (bounds.is_none()) return {};
  if (!py::isinstance<py::dict>(bounds)) {
    if (py::isinstance<py::str>(bounds)) return bounds_of(bounds.cast<std::string>());
    std::vector<BoundSpec> specs;
    for (const py::handle item : bounds) {
      if (!py::isinstance<py::str>(item)) throw py::type_error("bounds are 'NAME=LO:HI' (str)");
      const std::vector<BoundSpec> more = bounds_of(item.cast<std::string>());
      specs.insert(specs.end(), more.begin(), more.end());
    }
    return specs;
  }
  std::vector<BoundSpec> specs;
  for (const auto& [name, range] : py::reinterpret_borrow<py::dict>(bounds)) {
    const py::tuple pair = py::tuple(py::reinterpret_borrow<py::object>(range));
    if (pair.size() != 2) throw py::value_error("bounds: each value is a pair (lo, hi)");
    specs.push_back(
        {upper_case(py::str(name).cast<std::string>()), side_of(pair[0]), side_of(pair[1])});
  }
  return specs;
}

// Weights: "peak", "none", "A=W,B=W", or a mapping {"A": W, "B": W}.
WeightSpec weights_of_argument(const py::handle& weights) {
  if (py::isinstance<py::str>(weights)) return weights_of(weights.cast<std::string>());
  if (!py::isinstance<py::dict>(weights)) {
    throw py::type_error("weights is 'peak', 'none', 'A=W,B=W' or a dict {'A': W, 'B': W}");
  }
  WeightSpec spec;
  spec.kind = WeightSpec::Kind::kFactors;
  for (const auto& [name, factor] : py::reinterpret_borrow<py::dict>(weights)) {
    const std::string tracer = upper_case(py::str(name).cast<std::string>());
    std::optional<double>* slot = tracer == "A"   ? &spec.a
                                  : tracer == "B" ? &spec.b
                                  : tracer == "C" ? &spec.c
                                                  : nullptr;
    if (slot == nullptr) {
      throw py::value_error("weights: '" + tracer + "' is not A, B or C");
    }
    *slot = factor.cast<double>();
  }
  return spec;
}

// A cell of a mapping of columns as the CSV text the reader takes: None, NaN
// and NaT blank, numbers in exact form, dates and times (datetime, pandas'
// Timestamp, numpy's datetime64) in ISO form, text as it is, quoted.
std::string cell_text(const py::handle& cell) {
  if (cell.is_none()) return "";
  if (py::isinstance<py::str>(cell)) {
    std::string text = "\"";
    for (const char c : cell.cast<std::string>()) {
      text += c == '"' ? std::string("\"\"") : c == '\n' || c == '\r' ? " " : std::string(1, c);
    }
    return text + "\"";
  }
  if (py::isinstance<py::bool_>(cell)) return cell.cast<bool>() ? "1" : "0";
  if (py::hasattr(cell, "isoformat")) {
    // pandas' NaT is a datetime too, and has no date.
    if (py::str(cell).cast<std::string>() == "NaT") return "";
    return py::str(cell.attr("isoformat")()).cast<std::string>();
  }
  const std::string type = py::str(py::type::of(cell).attr("__name__")).cast<std::string>();
  if (type == "datetime64") {
    const std::string text = py::str(cell).cast<std::string>();
    return text == "NaT" ? "" : text;
  }
  try {
    const double value = cell.cast<double>();
    return std::isnan(value) ? "" : double_text(value);
  } catch (const py::cast_error&) {
    return cell_text(py::str(cell));
  }
}

// A mapping of columns (a dict of lists or arrays, a pandas DataFrame) as
// the CSV text the measured-data reader takes, its keys the header: text
// columns pass as text, and the reader passes them over as it does a file's.
std::string columns_csv(const py::handle& columns) {
  std::vector<std::string> header;
  std::vector<py::list> values;
  for (const py::handle key : columns.attr("keys")()) {
    header.push_back(cell_text(py::str(key)));
    py::object column = columns[key];
    // A pandas column of date-times gives Timestamps, not integers, as a list.
    if (py::hasattr(column, "tolist") && py::hasattr(column, "dt")) {
      column = column.attr("astype")("object");
    }
    values.push_back(py::list(column));
    if (values.back().size() != values.front().size()) {
      throw py::value_error("data: the columns " + header.front() + " and " + header.back() +
                            " are not of one length");
    }
  }
  std::string text;
  for (std::size_t c = 0; c < header.size(); ++c) text += (c ? "," : "") + header[c];
  text += '\n';
  const std::size_t rows = values.empty() ? 0 : values.front().size();
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < header.size(); ++c) {
      if (c) text += ',';
      text += cell_text(values[c][r]);
    }
    text += '\n';
  }
  return text;
}

// Roles of columns: "HEADER=ROLE,...", or a mapping {header: role}.
std::vector<ColumnAssignment> column_roles_of(const py::handle& columns) {
  if (columns.is_none()) return {};
  if (py::isinstance<py::str>(columns)) return parse_column_roles(columns.cast<std::string>());
  if (!py::isinstance<py::dict>(columns)) {
    throw py::type_error("columns is 'HEADER=ROLE,...' or a dict {header: role}");
  }
  std::vector<ColumnAssignment> roles;
  for (const auto& [header, role] : py::reinterpret_borrow<py::dict>(columns)) {
    roles.push_back(
        column_assignment(py::str(header).cast<std::string>(), py::str(role).cast<std::string>()));
  }
  return roles;
}

// Uncertain inputs: "PARTK=4:0.3,POR=0.2..0.3", or a mapping of name to a
// pair (MEAN, SD) or a str "LO..HI" / "MEAN:SD".
std::vector<UncertainInput> uncertain_of(const py::handle& items) {
  if (items.is_none()) return {};
  if (py::isinstance<py::str>(items)) return parse_uncertain_inputs(items.cast<std::string>());
  if (!py::isinstance<py::dict>(items)) throw py::type_error("uncertain is a str or a dict");
  std::vector<UncertainInput> inputs;
  for (const auto& [key, value] : py::reinterpret_borrow<py::dict>(items)) {
    const std::string name = upper_case(py::str(key).cast<std::string>());
    if (py::isinstance<py::str>(value)) {
      const std::string text = value.cast<std::string>();
      std::string item = name;
      item.append("=").append(text);
      inputs.push_back({name, parse_distribution(text, item)});
    } else if (py::isinstance<py::tuple>(value) || py::isinstance<py::list>(value)) {
      const py::sequence pair = py::reinterpret_borrow<py::sequence>(value);
      if (pair.size() != 2) throw py::value_error("uncertain: a pair (MEAN, SD)");
      inputs.push_back(
          {name, InputDistribution::normal(pair[0].cast<double>(), pair[1].cast<double>())});
    } else {
      throw py::type_error("uncertain: each value is a pair (MEAN, SD) or a str 'LO..HI'");
    }
  }
  return inputs;
}

// Residual SDs: "A=SD,B=SD", or a mapping {"A": SD, "B": SD}.
void residual_sds_of(const py::handle& items, UncertaintySpec& spec) {
  if (items.is_none()) return;
  if (py::isinstance<py::str>(items)) return read_residual_sds(items.cast<std::string>(), spec);
  if (!py::isinstance<py::dict>(items)) throw py::type_error("residual_sd is a str or a dict");
  for (const auto& [key, value] : py::reinterpret_borrow<py::dict>(items)) {
    const std::string tracer = upper_case(py::str(key).cast<std::string>());
    std::optional<double>* slot = tracer == "A" || tracer == "CA"   ? &spec.sd_a
                                  : tracer == "B" || tracer == "CB" ? &spec.sd_b
                                  : tracer == "C" || tracer == "CC" ? &spec.sd_c
                                                                    : nullptr;
    if (slot == nullptr) throw py::value_error("residual_sd: '" + tracer + "' is not A, B or C");
    *slot = value.cast<double>();
  }
}

// A count given as an int, or None: the default.
std::optional<std::size_t> count_of_argument(const py::handle& value, const char* what) {
  if (value.is_none()) return std::nullopt;
  if (py::isinstance<py::bool_>(value) || !py::isinstance<py::int_>(value)) {
    throw py::type_error(std::string(what) + " is an int");
  }
  const long long count = value.cast<long long>();
  if (count < 0) {
    throw py::value_error(std::string(what) + "=: '" + std::to_string(count) +
                          "' is not a whole number from 0 to " + std::to_string(kMostCount));
  }
  return static_cast<std::size_t>(count);
}

// The uncertainty's keywords.
struct UncertaintyArguments {
  bool profile;
  py::handle uncertain, bootstrap;
  std::string noise;
  py::handle draws;
  bool posterior;
  py::handle walkers, steps, residual_sd;
};

UncertaintySpec uncertainty_of(const UncertaintyArguments& a) {
  UncertaintySpec spec;
  spec.profile = a.profile;
  spec.uncertain = uncertain_of(a.uncertain);
  // True: the default count; an int: that many; None or False: none.
  if (py::isinstance<py::bool_>(a.bootstrap)) {
    spec.bootstrap = a.bootstrap.cast<bool>();
  } else {
    spec.bootstrap_count = count_of_argument(a.bootstrap, "bootstrap");
    spec.bootstrap = spec.bootstrap_count.has_value();
  }
  spec.noise = noise_of(a.noise);
  spec.draws = count_of_argument(a.draws, "draws");
  spec.posterior = a.posterior;
  spec.walkers = count_of_argument(a.walkers, "walkers");
  spec.steps = count_of_argument(a.steps, "steps");
  residual_sds_of(a.residual_sd, spec);
  return spec;
}

// The text of `data`, a path or a mapping of columns (then comma-separated,
// whatever the options say), and its name for messages.
std::pair<std::string, std::string> table_text(const py::handle& data, const char* what,
                                               const char* name, DataReadOptions& options) {
  if (const std::optional<std::string> path = path_of(data)) {
    return {in_keyword_terms([&] { return read_input(*path, what).text; }), *path};
  }
  if (!py::hasattr(data, "keys")) {
    throw py::type_error(std::string(name == kDataName ? "data" : "rates") +
                         " is the path of a CSV file or a mapping of columns");
  }
  options.separator = ',';
  options.header_row = 0;
  return {columns_csv(data), name};
}

MeasuredData measured_data(const py::handle& data, const py::handle& rates,
                           const DataReadOptions& given) {
  std::optional<ProducedVolumes> produced;
  DataReadOptions options = given;
  if (!rates.is_none()) {
    DataReadOptions own = given;
    const std::pair<std::string, std::string> log_text =
        table_text(rates, "rate log", kRatesName, own);
    const RateLog log =
        in_keyword_terms([&] { return read_rate_log(log_text.first, log_text.second, own); });
    options.production_start_days = log.start;
    produced = produced_volumes(log);
  }
  const std::pair<std::string, std::string> text =
      table_text(data, "measured data", kDataName, options);
  return in_keyword_terms([&] {
    MeasuredData measured = read_measured_text(text.first, text.second, options);
    if (produced) place_on_volumes(measured, *produced);
    return measured;
  });
}

// The reading options given as keywords, as the command's options' texts.
struct ReadingKeywords {
  std::optional<std::string> separator;
  std::optional<int> header_row;
  std::optional<std::string> below_detection, date_order, production_start, duplicates;
};

DataReadTexts reading_texts(const ReadingKeywords& k) {
  DataReadTexts texts;
  texts.separator = k.separator;
  if (k.header_row) texts.header_row = std::to_string(*k.header_row);
  texts.below_detection = k.below_detection;
  texts.date_order = k.date_order;
  texts.production_start = k.production_start;
  texts.duplicates = k.duplicates;
  return texts;
}

py::dict fit(const py::handle& deck_arg, const py::handle& data, const py::handle& free,
             const py::handle& bounds, const py::handle& weights, int max_iterations,
             const py::handle& threads, int starts, std::uint64_t seed,
             const std::optional<std::string>& stages, const std::optional<double>& cover_slug,
             const py::handle& columns, bool profile, const py::handle& uncertain,
             const py::handle& bootstrap, const std::string& noise, const py::handle& draws,
             bool posterior, const py::handle& walkers, const py::handle& steps,
             const py::handle& residual_sd, const py::handle& out,
             const std::optional<std::string>& separator, const std::optional<int>& header_row,
             const std::optional<std::string>& below_detection,
             const std::optional<std::string>& date_order,
             const std::optional<std::string>& production_start,
             const std::optional<std::string>& duplicates, const py::handle& rates) {
  const Deck deck = deck_argument(deck_arg);
  const DeckValues base = first_data_set(deck);
  // The spec from the keywords, checked on its own before the data are read.
  const FitSpec spec = in_keyword_terms([&] {
    FitSpec s;
    s.deck_name = deck.name;
    s.free = names_of(free, "free values");
    s.bounds = bounds_of_argument(bounds);
    s.weights = weights_of_argument(weights);
    s.max_iterations = max_iterations;
    s.starts = starts;
    s.seed = seed;
    if (stages) s.stages = stages_of(*stages);
    s.cover_slug = cover_slug;
    s.reading = data_read_options(reading_texts({separator, header_row, below_detection, date_order,
                                                 production_start, duplicates}),
                                  "");
    s.reading.columns = column_roles_of(columns);
    s.uncertainty = uncertainty_of(
        {profile, uncertain, bootstrap, noise, draws, posterior, walkers, steps, residual_sd});
    check_fit_spec(s);
    return s;
  });
  std::string prefix;
  if (!out.is_none()) {
    const std::optional<std::string> path = path_of(out);
    if (!path || path->empty()) throw py::type_error("out is a path prefix (str or os.PathLike)");
    prefix = *path;
  }
  MeasuredData measured = measured_data(data, rates, spec.reading);
  FitSpec named = spec;
  named.data_name = measured.name;
  FitHooks hooks;
  hooks.pool = shared_pool(thread_count(threads));

  FitJobResult job;
  {
    const py::gil_scoped_release release;
    job = in_keyword_terms(
        [&] { return fit_data_set(named, base, std::move(measured), hooks, prefix); });
  }
  const FitOutcome& outcome = job.outcome;
  nlohmann::json json = fit_json(outcome);
  if (prefix.empty()) json.erase("files");  // none are written
  py::dict result = python_value(json);
  DeckValues fitted = outcome.fitted_deck;
  fitted.data_set.MORE = 0;
  result["fitted_deck"] = deck_object(Deck{deck.name, {fitted}});
  return result;
}

}  // namespace

void bind_fit(py::module_& m) {
  m.def(
      "fit", &fit, py::arg("deck"), py::arg("data"), py::arg("free") = "SOR,RATEK",
      py::arg("bounds") = py::none(), py::arg("weights") = "peak", py::arg("max_iterations") = 50,
      py::arg("threads") = py::none(), py::arg("starts") = 1, py::arg("seed") = 1,
      py::arg("stages") = py::none(), py::arg("cover_slug") = py::none(),
      py::arg("columns") = py::none(), py::kw_only(), py::arg("profile") = false,
      py::arg("uncertain") = py::none(), py::arg("bootstrap") = py::none(),
      py::arg("noise") = "residuals", py::arg("draws") = py::none(), py::arg("posterior") = false,
      py::arg("walkers") = py::none(), py::arg("steps") = py::none(),
      py::arg("residual_sd") = py::none(), py::arg("out") = py::none(),
      py::arg("separator") = py::none(), py::arg("header_row") = py::none(),
      py::arg("below_detection") = py::none(), py::arg("date_order") = py::none(),
      py::arg("production_start") = py::none(), py::arg("duplicates") = py::none(),
      py::arg("rates") = py::none(),
      docstring(
          "fit(deck, data, free='SOR,RATEK', bounds=None, weights='peak', max_iterations=50, "
          "threads=None, starts=1, seed=1, stages=None, cover_slug=None, columns=None, *, "
          "profile=False, uncertain=None, bootstrap=None, noise='residuals', draws=None, "
          "posterior=False, walkers=None, steps=None, residual_sd=None, out=None, separator=None, "
          "header_row=None, below_detection=None, date_order=None, production_start=None, "
          "duplicates=None, rates=None) -> "
          "dict\n\n"
          "Fits the first data set of the deck (a swctt.Deck, or a path or deck text) to a "
          "measured response, as `swctt fit` does, and returns what the command writes to "
          "PREFIX-fit.json, as a dict ('converged', 'termination', 'iterations', 'forward_runs', "
          "'cost', 'residual_rms', 'parameters' with each value's 'start', 'value', bounds, "
          "'standard_error' and 95 % 'interval', 'sor', 'rms', 'fitted_run', ...), without its "
          "'files' (none are written) and with 'fitted_deck': a swctt.Deck of the first data set "
          "with the fitted values (MORE 0). out: a path prefix; the command's files are then "
          "written under it, as `swctt fit --out PREFIX` writes them (each complete or not at "
          "all, after the fit), and the result has their names in 'files'.\n\n"
          "data: the path of a CSV file as the command reads it, or a mapping of columns (a dict "
          "of lists or arrays, a pandas DataFrame) with the same header names (QCUM, CA, CB, ...), "
          "None, NaN or NaT for a missing value; text columns (a sample ID, remarks) are passed "
          "over as the command passes them over, with the same note in 'notes', and a text cell "
          "of a tracer's column is read as the command reads it ('<0.5', 'ND'); datetime64 and "
          "Timestamp columns are the samples' dates and times. How the data are read, as the "
          "command's options of the same names (docs/guide/measured-data.md): separator, "
          "header_row (of a file), below_detection ('missing', 'zero', 'half', 'limit'), "
          "date_order ('dmy', 'mdy'), production_start (a date and time), duplicates "
          "('average', 'refuse'); rates: a rate log, a path or a mapping of columns (time, "
          "rate), that places samples taken against time. free: the values to fit, a "
          "comma-separated str or a "
          "list of names (SOR, RATEK, XLMIX, SOR2, FLOW1, ...). bounds: 'SOR=0.05:0.5,RATEK=:2', "
          "or a dict {'SOR': (0.05, 0.5), 'RATEK': (None, 2)}. weights: 'peak', 'none', "
          "'A=W,B=W,C=W' or a dict {'A': W, 'B': W, 'C': W}. threads: the threads of the solver's "
          "forward runs, the draws and the walkers, as run() takes them; the result is the same "
          "for any number.\n\n"
          "Field data, as the command's options: a cover tracer's column (CC, methanol, ...) is "
          "fitted with A and B, first alone for the flow's values unless stages='all' "
          "(stages='cover,all' asks for it); cover_slug: its own slug time in days. Free values "
          "BG_A, BG_B, BG_C, DILUTION, SCALE_A, SCALE_B, SCALE_C enter the misfit alone. A TIME "
          "or HOURS column in place of the volume is placed by the deck's QPTOT. columns: roles "
          "of columns the reader does not know by name, 'HEADER=ROLE,...' or a dict {header: "
          "role}, ROLE one of volume, step, days, hours, A, B, C, none. starts: fits from that "
          "many starts (the deck's and a Latin hypercube seeded by seed), the best kept; the "
          "result then has 'starts' and the distinct optima in 'alternatives'. The result also "
          "has 'correlation', 'aic', 'bic', 'stages', 'adjustment' and 'warnings'.\n\n"
          "The uncertainty, as the command's options of the same names (the result's "
          "'uncertainty', and 'profile_interval' in 'parameters'): profile (--profile); uncertain "
          "(--uncertain), 'PARTK=4:0.3,POR=0.2..0.3' or a dict {'PARTK': (4, 0.3), 'POR': "
          "'0.2..0.3'}; bootstrap (--bootstrap), True for 200 data sets or their number; noise "
          "(--noise), 'residuals' or 'normal'; draws (--draws); posterior (--posterior); walkers, "
          "steps (--walkers, --steps); residual_sd (--residual-sd), 'A=SD,B=SD,C=SD' or a dict "
          "{'A': SD, 'B': SD}; seed also seeds their draws.\n\n"
          "A fit that does not converge returns with 'converged' False. Raises ValueError for "
          "free values, bounds, weights or uncertainty options the command would refuse as usage "
          "errors (with its message), DeckError for a deck that cannot be read, FitError for "
          "measured data that cannot be read, values the data cannot determine or a model run "
          "that fails. The interpreter lock is released during the fit.")
          .c_str());
}

}  // namespace swctt::python
