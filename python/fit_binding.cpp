#include "fit_binding.h"
#include "field/field_test.h"
#include "fit/data/schedule_volumes.h"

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
#include "fit/command/spec_text.h"
#include "fit/data/rate_log.h"
#include "fit/data/time_axis.h"
#include "fit/outputs/summary.h"
#include "fit_arrays.h"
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

std::optional<double> side_of(const py::handle& value, const std::string& what) {
  if (value.is_none()) return std::nullopt;
  return number_argument(value, what);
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
    const std::string key = upper_case(py::str(name).cast<std::string>());
    const std::string where = "bounds['" + py::str(name).cast<std::string>() + "']";
    specs.push_back({key, side_of(pair[0], where), side_of(pair[1], where)});
  }
  return specs;
}

// Weights: "peak", "none", "A=W,B=W", or a mapping {"A": W, "B": W}.
WeightSpec weights_of_argument(const py::handle& weights) {
  if (py::isinstance<py::str>(weights)) return weights_of(weights.cast<std::string>());
  if (!py::isinstance<py::dict>(weights)) {
    throw py::type_error("weights is 'peak', 'none', 'A=W,B=W' or a dict {'A': W, 'B': W}");
  }
  WeightSpec factors;
  factors.kind = WeightSpec::Kind::kFactors;
  for (const auto& [name, factor] : py::reinterpret_borrow<py::dict>(weights)) {
    const std::string tracer = upper_case(py::str(name).cast<std::string>());
    std::optional<double>* slot = tracer == "A"   ? &factors.a
                                  : tracer == "B" ? &factors.b
                                  : tracer == "C" ? &factors.c
                                                  : nullptr;
    if (slot == nullptr) {
      throw py::value_error("weights: '" + tracer + "' is not A, B or C");
    }
    *slot = number_argument(factor, "weights['" + py::str(name).cast<std::string>() + "']");
  }
  return factors;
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
      const std::string where = "uncertain['" + py::str(key).cast<std::string>() + "']";
      inputs.push_back({name, InputDistribution::normal(number_argument(pair[0], where),
                                                        number_argument(pair[1], where))});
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
    *slot = number_argument(value, "residual_sd['" + py::str(key).cast<std::string>() + "']");
  }
}

// A count given as an int, or None: the default. A count below 0 is
// refused here, as the spec refuses one below `lowest`.
std::optional<std::size_t> count_of_argument(const py::handle& value, const char* what,
                                             std::size_t lowest) {
  if (value.is_none()) return std::nullopt;
  const long long count = integer_argument(value, what);
  if (count < 0) {
    throw py::value_error(std::string(what) + "=: '" + std::to_string(count) +
                          "' is not a whole number from " + std::to_string(lowest) + " to " +
                          std::to_string(kMostCount));
  }
  return static_cast<std::size_t>(count);
}

// The uncertainty's keywords.
struct UncertaintyArguments {
  py::handle profile, uncertain, bootstrap, noise, draws, posterior, walkers, steps, residual_sd;
};

UncertaintySpec uncertainty_of(const UncertaintyArguments& a) {
  UncertaintySpec spec;
  spec.profile = flag_argument(a.profile, "profile");
  spec.uncertain = uncertain_of(a.uncertain);
  // True: the default count; an int: that many; None or False: none.
  if (py::isinstance<py::bool_>(a.bootstrap)) {
    spec.bootstrap = a.bootstrap.cast<bool>();
  } else {
    spec.bootstrap_count = count_of_argument(a.bootstrap, "bootstrap", kFewestDraws);
    spec.bootstrap = spec.bootstrap_count.has_value();
  }
  spec.noise = noise_of(text_argument(a.noise, "noise"));
  spec.draws = count_of_argument(a.draws, "draws", kFewestDraws);
  spec.posterior = flag_argument(a.posterior, "posterior");
  spec.walkers = count_of_argument(a.walkers, "walkers", kFewestWalkers);
  spec.steps = count_of_argument(a.steps, "steps", kFewestSteps);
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

// A draw of a Monte Carlo loop as Python holds it between processes:
// (inputs, x, ok, cost, optimum, failure), its numbers exact as doubles.
py::tuple draw_tuple(const EnsembleDraw& draw) {
  return py::make_tuple(py::cast(draw.inputs), py::cast(draw.x), draw.ok, draw.cost, draw.optimum,
                        draw.failure);
}

EnsembleDraw draw_of(const py::handle& item) {
  const auto t = py::cast<py::tuple>(item);
  if (t.size() != 6) throw py::value_error("a draw is (inputs, x, ok, cost, optimum, failure)");
  EnsembleDraw draw;
  draw.inputs = py::cast<std::vector<double>>(t[0]);
  draw.x = py::cast<std::vector<double>>(t[1]);
  draw.ok = py::cast<bool>(t[2]);
  draw.cost = py::cast<double>(t[3]);
  draw.optimum = py::cast<std::size_t>(t[4]);
  draw.failure = py::cast<std::string>(t[5]);
  return draw;
}

py::object fit(const py::handle& deck_arg, const py::handle& data, const py::handle& free,
               const py::handle& bounds, const py::handle& weights,
               const py::handle& max_iterations, const py::handle& threads,
               const py::handle& starts, const py::handle& seed, const py::handle& stages,
               const py::handle& cover_slug, const py::handle& columns, const py::handle& profile,
               const py::handle& uncertain, const py::handle& bootstrap, const py::handle& noise,
               const py::handle& draws, const py::handle& posterior, const py::handle& walkers,
               const py::handle& steps, const py::handle& residual_sd, const py::handle& out,
               const py::handle& separator, const py::handle& header_row,
               const py::handle& below_detection, const py::handle& date_order,
               const py::handle& production_start, const py::handle& duplicates,
               const py::handle& rates, const py::handle& schedule_arg, const py::handle& progress,
               const py::handle& draw_block, const py::handle& given_draws) {
  std::optional<std::string> schedule;
  if (!schedule_arg.is_none()) {
    schedule = path_of(schedule_arg);
    if (!schedule) {
      throw py::type_error("schedule is the path of a schedule file (str, bytes or os.PathLike)");
    }
  }
  const Deck deck = deck_argument(deck_arg);
  DeckValues base = first_data_set(deck);
  if (schedule && !rates.is_none()) throw py::value_error("rates and schedule: give one of them");
  if (schedule && !cover_slug.is_none()) {
    throw py::value_error("cover_slug and schedule: the schedule's periods say the cover's slug");
  }
  // The spec from the keywords, checked on its own before the data are read.
  const FitSpec spec = in_keyword_terms([&] {
    FitSpec s;
    s.deck_name = deck.name;
    s.free = names_of(free, "free values");
    s.bounds = bounds_of_argument(bounds);
    s.weights = weights_of_argument(weights);
    s.max_iterations = static_cast<int>(integer_argument(max_iterations, "max_iterations"));
    s.starts = static_cast<int>(integer_argument(starts, "starts"));
    s.seed = seed_argument(seed);
    if (!stages.is_none()) s.stages = stages_of(text_argument(stages, "stages"));
    if (!cover_slug.is_none()) s.cover_slug = number_argument(cover_slug, "cover_slug");
    std::optional<int> header_row_number;
    if (!header_row.is_none()) {
      header_row_number = static_cast<int>(integer_argument(header_row, "header_row"));
    }
    s.reading =
        data_read_options(reading_texts({optional_text(separator, "separator"), header_row_number,
                                         optional_text(below_detection, "below_detection"),
                                         optional_text(date_order, "date_order"),
                                         optional_text(production_start, "production_start"),
                                         optional_text(duplicates, "duplicates")}),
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
    if (!path || path->empty()) {
      throw py::type_error(
          "out is a path prefix (str, bytes or os.PathLike), or None (not an object of type " +
          type_name(out) + ")");
    }
    prefix = *path;
  }
  MeasuredData measured = measured_data(data, rates, spec.reading);
  FitSpec named = spec;
  named.data_name = measured.name;
  // With a schedule the field model runs the values, and timed samples
  // stand at the volumes of its production periods.
  if (schedule) {
    const Schedule test = in_keyword_terms([&] { return read_schedule_file(*schedule); });
    if (!measured.placed) place_on_volumes(measured, schedule_volumes(test));
    base = with_schedule(base, test);
    named.schedule_name = *schedule;
  }
  FitHooks hooks;
  hooks.pool = shared_pool(thread_count(threads));
  // A block of the Monte Carlo loops' draws, run here for a join elsewhere;
  // or the draws of such blocks, joined here.
  std::vector<std::vector<EnsembleDraw>> given;
  if (!draw_block.is_none()) {
    if (!prefix.empty()) throw py::value_error("a block of draws writes no files: out is None");
    const auto range = py::cast<std::pair<std::size_t, std::size_t>>(draw_block);
    if (range.first > range.second)
      throw py::value_error("draw_block is (first, last), first <= last");
    hooks.draw_block = DrawRange{range.first, range.second};
  }
  if (!given_draws.is_none()) {
    for (const py::handle& loop : given_draws) {
      std::vector<EnsembleDraw>& loop_draws = given.emplace_back();
      for (const py::handle& item : loop) loop_draws.push_back(draw_of(item));
    }
    hooks.given_draws = &given;
  }

  FitJobResult job;
  watched_call(progress, [&](const CallHooks& call) {
    hooks.stop = call.stop;
    hooks.progress = call.progress;
    // One start counts its iterations; several, the starts as they end.
    if (named.starts > 1) {
      call.progress->start("fit", static_cast<std::size_t>(named.starts), "starts");
      hooks.start_done = [&](std::size_t, const StartFit&) { call.progress->advance(); };
    } else {
      call.progress->start("fit", static_cast<std::size_t>(named.max_iterations), "iterations");
      // A single start hears the stop only here, between its iterations.
      hooks.reporter.iteration = [&](int iteration, double, const std::vector<std::string>&,
                                     const std::vector<double>&) {
        check_stop(call.stop);
        call.progress->set(static_cast<std::size_t>(iteration));
      };
    }
    job = in_keyword_terms(
        [&] { return fit_data_set(named, base, std::move(measured), hooks, prefix); });
  });
  if (hooks.draw_block) {
    py::list loops;
    for (const std::vector<EnsembleDraw>& loop_draws : job.block_draws) {
      py::list block;
      for (const EnsembleDraw& draw : loop_draws) block.append(draw_tuple(draw));
      loops.append(block);
    }
    return loops;
  }
  const FitOutcome& outcome = job.outcome;
  nlohmann::json json = fit_json(outcome);
  if (prefix.empty()) json.erase("files");  // none are written
  py::dict result = python_value(json);
  DeckValues fitted = outcome.fitted_deck;
  fitted.data_set.MORE = 0;
  result["fitted_deck"] = deck_object(Deck{deck.name, {fitted}});
  return py::make_tuple(result, fit_arrays(job));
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
        py::arg("duplicates"), py::arg("rates"), py::arg("schedule"), py::arg("progress"),
        py::arg("draw_block") = py::none(), py::arg("given_draws") = py::none());
}

}  // namespace swctt::python
