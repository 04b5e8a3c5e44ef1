/*
 * Turns the arguments of a Python call into DesignOptions, runs the design on the deck's first
 * data set and hands the JSON result back as Python data. Mappings and sequences are first
 * flattened to the NAME=TEXT form the options take, so a dict and a str end up on the same path.
 * Arguments are converted and range-checked before the thread pool is fetched and the run starts.
 * A bad argument found here leaves as TypeError or ValueError, while a swctt::Error from the run
 * goes through raising<RunFailure>.
 */
#include "design_binding.h"

#include <optional>
#include <string>
#include <vector>

#include "api/design.h"
#include "call_watch.h"
#include "deck_objects.h"
#include "design/design_files.h"
#include "design/sampling.h"
#include "errors.h"
#include "thread_pools.h"
#include "values.h"

namespace swctt::python {

namespace {

// A number's exact text, for an option's value.
std::string number_text(const py::handle& value, const std::string& what) {
  return double_text(number_argument(value, what));
}

// Items as the options take them, NAME=TEXT: from a str, an iterable of str,
// or a mapping of name to a number or a tuple of numbers joined by `separator`.
std::vector<std::string> option_items(const py::handle& value, const char* what,
                                      const char* separator) {
  // None means no items. A str is one item, passed on whole and not split at commas. It is tested
  // before the loop below because a str is iterable too and would come apart into single
  // characters.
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
    const std::string key = py::str(name).cast<std::string>();
    // Names the entry in error messages, as in vary['SOR'], so that a bad number in a large
    // mapping can be found.
    const std::string where = std::string(what) + "['" + key + "']";
    std::string text = key + "=";
    if (py::isinstance<py::tuple>(given) || py::isinstance<py::list>(given)) {
      // With the separator ":", {"PARTK": (4, 0.3)} becomes one item: PARTK=, then the two
      // numbers' texts with a colon between them. An empty `joined` marks the first part, which
      // takes no separator before it.
      std::string joined;
      for (const py::handle part : given)
        joined += (joined.empty() ? "" : separator) + number_text(part, where);
      text += joined;
    } else {
      text += number_text(given, where);
    }
    items.push_back(text);
  }
  return items;
}

// --noise: a number is a percentage of each tracer's peak; a str as the option takes it.
std::string noise_text(const py::handle& noise) {
  if (py::isinstance<py::str>(noise)) return noise.cast<std::string>();
  // A Python bool is an int and would pass PyIndex_Check, so True would be read as 1 percent; it
  // is refused first. PyIndex_Check lets in integer types other than int, such as numpy's.
  if (py::isinstance<py::bool_>(noise) ||
      !(py::isinstance<py::float_>(noise) || PyIndex_Check(noise.ptr()))) {
    throw py::type_error("noise is a number or a str (not an object of type " + type_name(noise) +
                         ")");
  }
  return number_text(noise, "noise");
}

py::dict design(const py::handle& deck_arg, const py::handle& sor, const py::handle& noise,
                const py::handle& samples, const py::handle& sample_every,
                const py::handle& uncertain, const py::handle& free, const py::handle& vary,
                const py::handle& limit, const py::handle& check, const py::handle& seed,
                const py::handle& threads, const py::handle& out, const py::handle& schedule,
                const py::handle& progress) {
  const Deck deck = deck_argument(deck_arg);
  const DeckValues base = first_data_set(deck);
  DesignOptions options;
  options.deck = deck.name;
  if (!schedule.is_none()) {
    options.schedule = path_of(schedule);
    if (!options.schedule) {
      throw py::type_error("schedule is the path of a schedule file (str, bytes or os.PathLike)");
    }
  }
  if (!sor.is_none()) options.sor = number_argument(sor, "sor");
  options.noise = noise_text(noise);
  // Tested before either value is read, so giving both is reported as such even when one of them
  // is also out of range.
  if (!samples.is_none() && !sample_every.is_none()) {
    throw py::value_error("samples and sample_every are two ways of one sampling; give one");
  }
  if (!samples.is_none()) {
    // The range is tested on the long long, before the narrowing to int, so a huge count is
    // refused rather than wrapped.
    const long long n = integer_argument(samples, "samples");
    if (n < 1 || n > static_cast<long long>(kMostSamples)) {
      throw py::value_error("samples is from 1 to " + std::to_string(kMostSamples));
    }
    options.samples = static_cast<int>(n);
  }
  if (!sample_every.is_none()) {
    options.sample_every = number_argument(sample_every, "sample_every");
    // Written as a negated comparison so that NaN, for which every comparison is false, is refused
    // along with 0 and negative volumes.
    if (!(*options.sample_every > 0))
      throw py::value_error("sample_every is a positive volume (bbl)");
  }
  // This option is a single text, unlike vary and limit, which stay lists: two items A=1:2 and
  // B=3:4 become "A=1:2,B=3:4". An empty mapping or iterable leaves the option unset, as None
  // does.
  if (!uncertain.is_none()) {
    std::string joined;
    for (const std::string& item : option_items(uncertain, "uncertain", ":"))
      joined += (joined.empty() ? "" : ",") + item;
    if (!joined.empty()) options.uncertain = joined;
  }
  options.free = joined_names(free, "free values");
  options.vary = option_items(vary, "vary", ":");
  options.limits = option_items(limit, "limit", ",");
  const long long tests = integer_argument(check, "check");
  if (tests < 0 || tests > 100000) throw py::value_error("check is from 0 to 100000");
  options.check = static_cast<int>(tests);
  options.seed = seed_argument(seed);
  if (!out.is_none()) {
    const std::optional<std::string> prefix = path_of(out);
    // An empty prefix is refused as well as an object that is not a path.
    if (!prefix || prefix->empty()) {
      throw py::type_error(
          "out is a path prefix (str, bytes or os.PathLike), or None (not an object of type " +
          type_name(out) + ")");
    }
    options.prefix = *prefix;
  }
  ThreadPool* pool = shared_pool(thread_count(threads));

  // Declared outside the callback to carry the result out of it; the Python objects are built from
  // it only after watched_call has returned.
  nlohmann::json json;
  watched_call(progress, [&](const CallHooks& hooks) {
    json = raising<RunFailure>([&] {
      return design_json(design_data_set(base, options, pool, hooks.progress, hooks.stop));
    });
  });
  return python_value(json);
}

}  // namespace

// The names attach to design()'s parameters by position, and those all have the type py::handle,
// so a swapped pair would still compile and hand values to the wrong option. No argument has a
// default here: a caller passes all of them.
void bind_design(py::module_& m) {
  // swctt.design, in the package's Python, gives its signature and help.
  m.def("design", &design, py::arg("deck"), py::arg("sor"), py::arg("noise"), py::arg("samples"),
        py::arg("sample_every"), py::arg("uncertain"), py::arg("free"), py::arg("vary"),
        py::arg("limit"), py::arg("check"), py::arg("seed"), py::arg("threads"), py::arg("out"),
        py::arg("schedule"), py::arg("progress"));
}

}  // namespace swctt::python
