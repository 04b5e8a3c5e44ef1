#include "fit_binding.h"

#include <pybind11/stl.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <sstream>
#include <utility>

#include "api/fit.h"
#include "call_watch.h"
#include "deck_objects.h"
#include "errors.h"
#include "fit/data/rate_log.h"
#include "fit/data/time_axis.h"
#include "fit/outputs/summary.h"
#include "fit_arrays.h"
#include "input/input_file.h"
#include "thread_pools.h"
#include "values.h"

namespace swctt::python {

namespace {

constexpr const char* kDataName = "<data>";
constexpr const char* kRatesName = "<rates>";

std::string number_text(const py::handle& value, const std::string& what) {
  if (value.is_none()) return "";
  return double_text(number_argument(value, what));
}

// NAME=LO:HI items as --bounds takes them, from a str, an iterable of str or
// a mapping of name to (lo, hi), an open side None.
std::vector<std::string> bounds_texts(const py::handle& bounds) {
  if (bounds.is_none()) return {};
  if (!py::isinstance<py::dict>(bounds)) return {joined_names(bounds, "bounds")};
  std::vector<std::string> texts;
  for (const auto& [name, range] : py::reinterpret_borrow<py::dict>(bounds)) {
    const py::tuple pair = py::tuple(py::reinterpret_borrow<py::object>(range));
    if (pair.size() != 2) throw py::value_error("bounds: each value is a pair (lo, hi)");
    const std::string key = py::str(name).cast<std::string>();
    const std::string where = "bounds['" + key + "']";
    texts.push_back(key + "=" + number_text(pair[0], where) + ":" + number_text(pair[1], where));
  }
  return texts;
}

// --weights text: "peak", "none", "A=W,B=W", or a mapping {"A": W, "B": W}.
std::string weights_text(const py::handle& weights) {
  if (py::isinstance<py::str>(weights)) return weights.cast<std::string>();
  if (!py::isinstance<py::dict>(weights)) {
    throw py::type_error("weights is 'peak', 'none', 'A=W,B=W' or a dict {'A': W, 'B': W}");
  }
  std::string text;
  for (const auto& [name, factor] : py::reinterpret_borrow<py::dict>(weights)) {
    if (!text.empty()) text += ',';
    const std::string key = py::str(name).cast<std::string>();
    text += key + "=" + number_text(factor, "weights['" + key + "']");
  }
  return text;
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

// --columns text: "HEADER=ROLE,...", or a mapping {header: role}.
std::string column_roles_text(const py::handle& columns) {
  if (columns.is_none()) return "";
  if (py::isinstance<py::str>(columns)) return columns.cast<std::string>();
  if (!py::isinstance<py::dict>(columns)) {
    throw py::type_error("columns is 'HEADER=ROLE,...' or a dict {header: role}");
  }
  std::string text;
  for (const auto& [header, role] : py::reinterpret_borrow<py::dict>(columns)) {
    if (!text.empty()) text += ',';
    text += py::str(header).cast<std::string>() + "=" + py::str(role).cast<std::string>();
  }
  return text;
}

// NAME=... items of --uncertain or --residual-sd, from a str or a mapping:
// a value a pair (MEAN, SD) or a number, else its text ("3.5..4.5").
std::string items_text(const py::handle& items, const char* what) {
  if (py::isinstance<py::str>(items)) return items.cast<std::string>();
  if (!py::isinstance<py::dict>(items)) {
    throw py::type_error(std::string(what) + " is a str or a dict");
  }
  std::string text;
  for (const auto& [name, value] : py::reinterpret_borrow<py::dict>(items)) {
    const std::string key = py::str(name).cast<std::string>();
    const std::string where = std::string(what) + "['" + key + "']";
    std::string item = key + "=";
    if (py::isinstance<py::str>(value)) {
      item += value.cast<std::string>();
    } else if (py::isinstance<py::tuple>(value) || py::isinstance<py::list>(value)) {
      const py::sequence pair = py::reinterpret_borrow<py::sequence>(value);
      if (pair.size() != 2) throw py::value_error(std::string(what) + ": a pair (MEAN, SD)");
      item += number_text(pair[0], where) + ":" + number_text(pair[1], where);
    } else {
      item += number_text(value, where);
    }
    text += (text.empty() ? "" : ",") + item;
  }
  return text;
}

// A count given as an int (or None: the command's default), as the command
// line would give it.
std::optional<std::string> count_text(const py::handle& value, const char* what) {
  if (value.is_none()) return std::nullopt;
  return std::to_string(integer_argument(value, what));
}

// The uncertainty's arguments as the command's options.
struct UncertaintyArguments {
  py::handle profile, uncertain, bootstrap, noise, draws, posterior, walkers, steps, residual_sd;
};

void set_uncertainty_options(FitOptions& options, const UncertaintyArguments& a) {
  options.profile = flag_argument(a.profile, "profile");
  if (!a.uncertain.is_none()) options.uncertain = items_text(a.uncertain, "uncertain");
  // True: the default count; an int: that many; None or False: none.
  if (py::isinstance<py::bool_>(a.bootstrap)) {
    if (a.bootstrap.cast<bool>()) options.bootstrap = "";
  } else {
    options.bootstrap = count_text(a.bootstrap, "bootstrap");
  }
  options.noise = text_argument(a.noise, "noise");
  options.draws = count_text(a.draws, "draws");
  options.posterior = flag_argument(a.posterior, "posterior");
  options.walkers = count_text(a.walkers, "walkers");
  options.steps = count_text(a.steps, "steps");
  if (!a.residual_sd.is_none()) options.residual_sd = items_text(a.residual_sd, "residual_sd");
}

// The text of `data`, a path or a mapping of columns (then comma-separated,
// whatever the options say), and its name for messages.
std::pair<std::string, std::string> table_text(const py::handle& data, const char* what,
                                               const char* name, DataReadOptions& options) {
  if (const std::optional<std::string> path = path_of(data)) {
    return {raising<FitFailure>([&] { return read_input(*path, what).text; }), *path};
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
        raising<FitFailure>([&] { return read_rate_log(log_text.first, log_text.second, own); });
    options.production_start_days = log.start;
    produced = produced_volumes(log);
  }
  const std::pair<std::string, std::string> text =
      table_text(data, "measured data", kDataName, options);
  return raising<FitFailure>([&] {
    std::istringstream in(text.first);
    MeasuredData measured = read_measured_data(in, text.second, options);
    if (produced) place_on_volumes(measured, *produced);
    return measured;
  });
}

// A str argument, or None.
std::optional<std::string> optional_text(const py::handle& value, const char* name) {
  if (value.is_none()) return std::nullopt;
  return text_argument(value, name);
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

py::tuple fit(const py::handle& deck_arg, const py::handle& data, const py::handle& free,
              const py::handle& bounds, const py::handle& weights,
              const py::handle& max_iterations_arg, const py::handle& threads,
              const py::handle& starts_arg, const py::handle& seed, const py::handle& stages,
              const py::handle& cover_slug, const py::handle& columns, const py::handle& profile,
              const py::handle& uncertain, const py::handle& bootstrap, const py::handle& noise,
              const py::handle& draws, const py::handle& posterior, const py::handle& walkers,
              const py::handle& steps, const py::handle& residual_sd, const py::handle& out,
              const py::handle& separator, const py::handle& header_row,
              const py::handle& below_detection, const py::handle& date_order,
              const py::handle& production_start, const py::handle& duplicates,
              const py::handle& rates, const py::handle& progress) {
  const Deck deck = deck_argument(deck_arg);
  const DeckValues base = first_data_set(deck);
  FitOptions options;
  options.deck = deck.name;
  options.free = joined_names(free, "free values");
  options.free_given = true;
  options.bounds = bounds_texts(bounds);
  options.weights = weights_text(weights);
  const long long max_iterations = integer_argument(max_iterations_arg, "max_iterations");
  if (max_iterations < 1 || max_iterations > 100000) {
    throw py::value_error("max_iterations is from 1 to 100000");
  }
  options.max_iterations = static_cast<int>(max_iterations);
  const long long starts = integer_argument(starts_arg, "starts");
  if (starts < 1 || starts > 10000) throw py::value_error("starts is from 1 to 10000");
  options.starts = static_cast<int>(starts);
  options.seed = seed_argument(seed);
  if (!stages.is_none()) options.stages = text_argument(stages, "stages");
  if (!cover_slug.is_none()) options.cover_slug = number_argument(cover_slug, "cover_slug");
  options.columns = column_roles_text(columns);
  std::optional<int> header_row_number;
  if (!header_row.is_none()) {
    header_row_number = static_cast<int>(integer_argument(header_row, "header_row"));
  }
  options.reading = reading_texts({optional_text(separator, "separator"), header_row_number,
                                   optional_text(below_detection, "below_detection"),
                                   optional_text(date_order, "date_order"),
                                   optional_text(production_start, "production_start"),
                                   optional_text(duplicates, "duplicates")});
  const DataReadOptions roles =
      raising<FitFailure>([&] { return data_read_options(options.reading, options.columns); });
  set_uncertainty_options(options, {profile, uncertain, bootstrap, noise, draws, posterior, walkers,
                                    steps, residual_sd});
  MeasuredData measured = measured_data(data, rates, roles);
  options.data = measured.name;
  if (!out.is_none()) {
    const std::optional<std::string> prefix = path_of(out);
    if (!prefix || prefix->empty()) {
      throw py::type_error(
          "out is a path prefix (str, bytes or os.PathLike), or None (not an "
          "object of type " +
          type_name(out) + ")");
    }
    options.prefix = *prefix;
  }
  ThreadPool* pool = shared_pool(thread_count(threads));

  FitOutcome outcome;
  watched_call(progress, [&](const CallHooks& hooks) {
    outcome = raising<FitFailure>([&] {
      return fit_data_set(base, std::move(measured), options, pool, hooks.progress, hooks.stop);
    });
  });
  nlohmann::json json = fit_json(outcome);
  if (options.prefix.empty()) json.erase("files");  // none are written
  py::dict result = python_value(json);
  DeckValues fitted = outcome.fitted_deck;
  fitted.data_set.MORE = 0;
  result["fitted_deck"] = deck_object(Deck{deck.name, {fitted}});
  return py::make_tuple(result, fit_arrays(outcome));
}

}  // namespace

void bind_fit(py::module_& m) {
  // swctt.fit, in the package's Python, gives its signature and help and
  // makes the result's object.
  m.def("fit", &fit, py::arg("deck"), py::arg("data"), py::arg("free"), py::arg("bounds"),
        py::arg("weights"), py::arg("max_iterations"), py::arg("threads"), py::arg("starts"),
        py::arg("seed"), py::arg("stages"), py::arg("cover_slug"), py::arg("columns"),
        py::arg("profile"), py::arg("uncertain"), py::arg("bootstrap"), py::arg("noise"),
        py::arg("draws"), py::arg("posterior"), py::arg("walkers"), py::arg("steps"),
        py::arg("residual_sd"), py::arg("out"), py::arg("separator"), py::arg("header_row"),
        py::arg("below_detection"), py::arg("date_order"), py::arg("production_start"),
        py::arg("duplicates"), py::arg("rates"), py::arg("progress"));
}

}  // namespace swctt::python
