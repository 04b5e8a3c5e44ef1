#include "fit_binding.h"

#include <pybind11/stl.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <utility>

#include "api/fit.h"
#include "deck_objects.h"
#include "errors.h"
#include "fit/outputs/summary.h"
#include "thread_pools.h"
#include "values.h"

namespace swctt::python {

namespace {

constexpr const char* kDataName = "<data>";

std::string number_text(const py::handle& value) {
  if (value.is_none()) return "";
  return double_text(value.cast<double>());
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
    texts.push_back(py::str(name).cast<std::string>() + "=" + number_text(pair[0]) + ":" +
                    number_text(pair[1]));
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
    text += py::str(name).cast<std::string>() + "=" + number_text(factor);
  }
  return text;
}

// A mapping of columns as the CSV text the measured-data reader takes: its
// keys the header, a None or NaN a blank cell, numbers in exact form.
std::string columns_csv(const py::handle& columns) {
  std::vector<std::string> header;
  std::vector<py::list> values;
  for (const py::handle key : columns.attr("keys")()) {
    header.push_back(py::str(key).cast<std::string>());
    values.push_back(py::list(columns[key]));
    if (values.back().size() != values.front().size()) {
      throw py::value_error("data: the columns '" + header.front() + "' and '" + header.back() +
                            "' are not of one length");
    }
  }
  std::string text;
  for (std::size_t c = 0; c < header.size(); ++c) text += (c ? "," : "") + header[c];
  text += '\n';
  const std::size_t rows = values.empty() ? 0 : values.front().size();
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < header.size(); ++c) {
      if (c) text += ',';
      const py::handle cell = values[c][r];
      if (cell.is_none()) continue;
      const double value = cell.cast<double>();
      if (!std::isnan(value)) text += double_text(value);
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
    std::string item = py::str(name).cast<std::string>() + "=";
    if (py::isinstance<py::str>(value)) {
      item += value.cast<std::string>();
    } else if (py::isinstance<py::tuple>(value) || py::isinstance<py::list>(value)) {
      const py::sequence pair = py::reinterpret_borrow<py::sequence>(value);
      if (pair.size() != 2) throw py::value_error(std::string(what) + ": a pair (MEAN, SD)");
      item += number_text(pair[0]) + ":" + number_text(pair[1]);
    } else {
      item += number_text(value);
    }
    text += (text.empty() ? "" : ",") + item;
  }
  return text;
}

// A count given as an int (or None: the command's default), as the command
// line would give it.
std::optional<std::string> count_text(const py::handle& value) {
  if (value.is_none()) return std::nullopt;
  if (py::isinstance<py::bool_>(value) || !py::isinstance<py::int_>(value)) {
    throw py::type_error("a count is an int");
  }
  return std::to_string(value.cast<long long>());
}

// The uncertainty's arguments as the command's options.
struct UncertaintyArguments {
  bool profile;
  py::handle uncertain, bootstrap;
  std::string noise;
  py::handle draws;
  bool posterior;
  py::handle walkers, steps, residual_sd;
};

void set_uncertainty_options(FitOptions& options, const UncertaintyArguments& a) {
  options.profile = a.profile;
  if (!a.uncertain.is_none()) options.uncertain = items_text(a.uncertain, "uncertain");
  // True: the default count; an int: that many; None or False: none.
  if (py::isinstance<py::bool_>(a.bootstrap)) {
    if (a.bootstrap.cast<bool>()) options.bootstrap = "";
  } else {
    options.bootstrap = count_text(a.bootstrap);
  }
  options.noise = a.noise;
  options.draws = count_text(a.draws);
  options.posterior = a.posterior;
  options.walkers = count_text(a.walkers);
  options.steps = count_text(a.steps);
  if (!a.residual_sd.is_none()) options.residual_sd = items_text(a.residual_sd, "residual_sd");
}

MeasuredData measured_data(const py::handle& data, const DataReadOptions& roles) {
  if (const std::optional<std::string> path = path_of(data)) {
    return raising<FitFailure>([&] { return read_measured_file(*path, roles); });
  }
  if (!py::hasattr(data, "keys")) {
    throw py::type_error("data is the path of a CSV file or a mapping of columns");
  }
  std::istringstream in(columns_csv(data));
  return raising<FitFailure>([&] { return read_measured_data(in, kDataName, roles); });
}

py::dict fit(const py::handle& deck_arg, const py::handle& data, const py::handle& free,
             const py::handle& bounds, const py::handle& weights, int max_iterations,
             const py::handle& threads, int starts, std::uint64_t seed,
             const std::optional<std::string>& stages, const std::optional<double>& cover_slug,
             const py::handle& columns, bool profile, const py::handle& uncertain,
             const py::handle& bootstrap, const std::string& noise, const py::handle& draws,
             bool posterior, const py::handle& walkers, const py::handle& steps,
             const py::handle& residual_sd, const py::handle& out,
             const std::optional<std::string>& schedule) {
  const Deck deck = deck_argument(deck_arg);
  const DeckValues base = first_data_set(deck);
  FitOptions options;
  options.deck = deck.name;
  options.free = joined_names(free, "free values");
  options.free_given = true;
  options.bounds = bounds_texts(bounds);
  options.weights = weights_text(weights);
  if (max_iterations < 1 || max_iterations > 100000) {
    throw py::value_error("max_iterations is from 1 to 100000");
  }
  options.max_iterations = max_iterations;
  if (starts < 1 || starts > 10000) throw py::value_error("starts is from 1 to 10000");
  options.starts = starts;
  options.seed = seed;
  options.stages = stages;
  options.cover_slug = cover_slug;
  options.schedule = schedule;
  options.columns = column_roles_text(columns);
  const DataReadOptions roles =
      raising<FitFailure>([&] { return data_read_options(options.reading, options.columns); });
  set_uncertainty_options(options, {profile, uncertain, bootstrap, noise, draws, posterior, walkers,
                                    steps, residual_sd});
  MeasuredData measured = measured_data(data, roles);
  options.data = measured.name;
  if (!out.is_none()) {
    const std::optional<std::string> prefix = path_of(out);
    if (!prefix || prefix->empty())
      throw py::type_error("out is a path prefix (str or os.PathLike)");
    options.prefix = *prefix;
  }
  ThreadPool* pool = shared_pool(thread_count(threads));

  FitOutcome outcome;
  {
    const py::gil_scoped_release release;
    outcome =
        raising<FitFailure>([&] { return fit_data_set(base, std::move(measured), options, pool); });
  }
  nlohmann::json json = fit_json(outcome);
  if (options.prefix.empty()) json.erase("files");  // none are written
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
      py::arg("schedule") = py::none(),
      docstring(
          "fit(deck, data, free='SOR,RATEK', bounds=None, weights='peak', max_iterations=50, "
          "threads=None, starts=1, seed=1, stages=None, cover_slug=None, columns=None, *, "
          "profile=False, uncertain=None, bootstrap=None, noise='residuals', draws=None, "
          "posterior=False, walkers=None, steps=None, residual_sd=None, out=None, schedule=None) "
          "-> "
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
          "None or NaN for a missing value. free: the values to fit, a comma-separated str or a "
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
