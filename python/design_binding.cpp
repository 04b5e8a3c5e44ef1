#include "design_binding.h"

#include <optional>
#include <string>
#include <vector>

#include "api/design.h"
#include "deck_objects.h"
#include "design/design_files.h"
#include "design/sampling.h"
#include "errors.h"
#include "thread_pools.h"
#include "values.h"

namespace swctt::python {

namespace {

// A number's exact text, for an option's value.
std::string number_text(const py::handle& value) {
  if (!py::isinstance<py::float_>(value) && !PyIndex_Check(value.ptr())) {
    throw py::type_error("a number was expected, not " +
                         py::str(value.get_type()).cast<std::string>());
  }
  return double_text(value.cast<double>());
}

// Items as the options take them, NAME=TEXT: from a str, an iterable of str,
// or a mapping of name to a number or a tuple of numbers joined by `separator`.
std::vector<std::string> option_items(const py::handle& value, const char* what,
                                      const char* separator) {
  if (value.is_none()) return {};
  if (py::isinstance<py::str>(value)) return {value.cast<std::string>()};
  std::vector<std::string> items;
  if (!py::isinstance<py::dict>(value)) {
    for (const py::handle item : value) {
      if (!py::isinstance<py::str>(item))
        throw py::type_error(std::string(what) + " items are str");
      items.push_back(item.cast<std::string>());
    }
    return items;
  }
  for (const auto& [name, given] : py::reinterpret_borrow<py::dict>(value)) {
    std::string text = py::str(name).cast<std::string>() + "=";
    if (py::isinstance<py::tuple>(given) || py::isinstance<py::list>(given)) {
      std::string joined;
      for (const py::handle part : given)
        joined += (joined.empty() ? "" : separator) + number_text(part);
      text += joined;
    } else {
      text += number_text(given);
    }
    items.push_back(text);
  }
  return items;
}

// --noise: a number is a percentage of each tracer's peak; a str as the option takes it.
std::string noise_text(const py::handle& noise) {
  if (py::isinstance<py::str>(noise)) return noise.cast<std::string>();
  return number_text(noise);
}

std::string single_item(const std::vector<std::string>& items, const char* what) {
  if (items.size() > 1) throw py::value_error(std::string(what) + ": one item");
  return items.front();
}

py::dict design(const py::handle& deck_arg, const py::handle& sor, const py::handle& noise,
                const py::handle& samples, const py::handle& sample_every,
                const py::handle& uncertain, const py::handle& free, const py::handle& vary,
                const py::handle& limit, int check, std::uint64_t seed, const py::handle& threads,
                const py::handle& out) {
  const Deck deck = deck_argument(deck_arg);
  const DeckValues base = first_data_set(deck);
  DesignOptions options;
  options.deck = deck.name;
  if (!sor.is_none()) options.sor = sor.cast<double>();
  options.noise = noise_text(noise);
  if (!samples.is_none() && !sample_every.is_none()) {
    throw py::value_error("samples and sample_every are two ways of one sampling; give one");
  }
  if (!samples.is_none()) {
    const long long n = samples.cast<long long>();
    if (n < 1 || n > static_cast<long long>(kMostSamples)) {
      throw py::value_error("samples is from 1 to " + std::to_string(kMostSamples));
    }
    options.samples = static_cast<int>(n);
  }
  if (!sample_every.is_none()) {
    options.sample_every = sample_every.cast<double>();
    if (!(*options.sample_every > 0))
      throw py::value_error("sample_every is a positive volume (bbl)");
  }
  if (!uncertain.is_none()) {
    const std::vector<std::string> items = option_items(uncertain, "uncertain", ":");
    if (!items.empty()) options.uncertain = single_item(items, "uncertain");
  }
  options.free = joined_names(free, "free values");
  options.vary = option_items(vary, "vary", ":");
  options.limits = option_items(limit, "limit", ",");
  if (check < 0 || check > 100000) throw py::value_error("check is from 0 to 100000");
  options.check = check;
  options.seed = seed;
  if (!out.is_none()) {
    const std::optional<std::string> prefix = path_of(out);
    if (!prefix || prefix->empty())
      throw py::type_error("out is a path prefix (str or os.PathLike)");
    options.prefix = *prefix;
  }
  ThreadPool* pool = shared_pool(thread_count(threads));

  nlohmann::json json;
  {
    const py::gil_scoped_release release;
    json = raising<RunFailure>([&] { return design_json(design_data_set(base, options, pool)); });
  }
  return python_value(json);
}

}  // namespace

void bind_design(py::module_& m) {
  m.def("design", &design, py::arg("deck"), py::arg("sor") = py::none(), py::arg("noise") = 2,
        py::arg("samples") = py::none(), py::arg("sample_every") = py::none(),
        py::arg("uncertain") = py::none(), py::arg("free") = "SOR,RATEK",
        py::arg("vary") = py::none(), py::arg("limit") = py::none(), py::arg("check") = 100,
        py::arg("seed") = 1, py::arg("threads") = py::none(), py::kw_only(),
        py::arg("out") = py::none(),
        docstring(
            "design(deck, sor=None, noise=2, samples=None, sample_every=None, uncertain=None, "
            "free='SOR,RATEK', vary=None, limit=None, check=100, seed=1, threads=None, *, "
            "out=None) -> dict\n\n"
            "Plans a test as `swctt design` does, on the first data set of the deck (a "
            "swctt.Deck, or a path or deck text), and returns what the command writes to "
            "PREFIX-design.json, as a dict: 'plan', 'design' (its 'prediction' with each free "
            "value's 'standard_error', its shares 'noise_error' and 'partk_error', the 95 % "
            "'interval', 'sor_standard_error' and the 'correlation'; 'simple_beta'), 'check' "
            "(the simulated tests: 'predicted_standard_error' beside 'simulated_sd' per value), "
            "'search' (with vary: every design of the grid and the 'best'), 'determined', "
            "'warnings'.\n\n"
            "sor: the SOR to design for (default the deck's). noise: a percentage of each "
            "tracer's peak (2), or a str as --noise takes it ('2%', '0.5abs'). samples or "
            "sample_every (bbl): the sampling (default 100 samples). uncertain: 'PARTK=4:0.2' "
            "or {'PARTK': (4, 0.2)}. free: a comma-separated str or a list of names. vary: "
            "'TSOAK=1:20:1', a list of such str, or {'TSOAK': (1, 20, 1)}. limit: "
            "'DAYS=12,INJECTED=600' or {'DAYS': 12, 'INJECTED': 600}. check: the number of "
            "simulated tests (0: none). threads: as run() takes them; the result is the same "
            "for any number. out: a path prefix; the command's files (PREFIX-design.json, "
            "-design.csv, -design.svg, one result set) are then written under it.\n\n"
            "Raises ValueError for options the command refuses as usage errors (with its "
            "message), DeckError for a deck that cannot be read, RunError for a plan that cannot "
            "be run. The interpreter lock is released while it works.")
            .c_str());
}

}  // namespace swctt::python
