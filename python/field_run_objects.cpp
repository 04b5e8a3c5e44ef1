/*
 * Runs each data set of a deck through a schedule with the field model and shows the results to
 * Python as read-only objects. run_field() fills one record, which is not changed afterwards; the
 * run and its data-set objects share it through a shared_ptr. A data-set object is only that
 * pointer and an index, so it stays usable after Python has dropped the run. Arrays, dicts and
 * JSON are built anew from the record at each access, so changing one in Python leaves the stored
 * results as they were.
 */
#include "field_run_objects.h"

#include <pybind11/numpy.h>

#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/deck.h"
#include "cli/field_outputs.h"
#include "deck_objects.h"
#include "errors.h"
#include "field/field_model.h"
#include "field/schedule.h"
#include "values.h"

namespace swctt::python {

namespace {

namespace py = pybind11;

/// What a field run left, shared read-only by the run and its data sets.
struct FieldRunRecord {
  // The deck's name and the schedule's path as the caller gave it; neither file's contents are
  // kept here.
  std::string deck, schedule;
  std::vector<FieldResult> results;
};

struct FieldRunObject {
  std::shared_ptr<const FieldRunRecord> record;
};

// A view of one entry of the record's results. The index counts from 0 and must lie within them,
// since result() does not check it; the data_sets property makes these objects from its own loop
// over the results. Python sees the index plus 1.
struct FieldDataSetRunObject {
  std::shared_ptr<const FieldRunRecord> record;
  std::size_t index = 0;
  const FieldResult& result() const { return record->results[index]; }
};

/// A column of the response: a double, or one that may not exist.
struct FieldColumn {
  const char* name;
  // A plain function pointer, which a lambda without captures converts to; this lets the table be
  // constexpr. The return type must match exactly, so the getters of plain doubles spell out
  // std::optional<double> instead of letting double be deduced.
  std::optional<double> (*get)(const FieldStep&);
  const char* doc;
};

// One row makes one property of FieldDataSetRun, named and documented from the row. The property
// getters keep references to these rows, so the table has to live as long as the module, as it
// does at namespace scope.
constexpr std::array<FieldColumn, 9> kFieldColumns{{
    {"TIME", [](const FieldStep& s) -> std::optional<double> { return s.TIME; },
     "Days since the production start at the end of each step."},
    {"QCUM", [](const FieldStep& s) -> std::optional<double> { return s.QCUM; },
     "Cumulative produced volume at the end of each step, bbl."},
    {"QSTEP", [](const FieldStep& s) -> std::optional<double> { return s.QSTEP; },
     "Volume produced in each step, bbl."},
    {"CAQ", [](const FieldStep& s) -> std::optional<double> { return s.CAQ; },
     "A produced in each step, summed over the layers (conc x ft3)."},
    {"CBQ", [](const FieldStep& s) -> std::optional<double> { return s.CBQ; },
     "B produced in each step (conc x ft3)."},
    {"CCQ", [](const FieldStep& s) -> std::optional<double> { return s.CCQ; },
     "C, the cover tracer, produced in each step (conc x ft3)."},
    {"CAAVE", [](const FieldStep& s) { return s.CAAVE; },
     "Mean concentration of A in each step's production; NaN for a step that produced nothing."},
    {"CBAVE", [](const FieldStep& s) { return s.CBAVE; },
     "Mean concentration of B in each step's production."},
    {"CCAVE", [](const FieldStep& s) { return s.CCAVE; },
     "Mean concentration of C in each step's production."},
}};

// A column of doubles: a numpy float64 array (NaN where a value does not
// exist), or without numpy a list of floats (None there).
py::object double_column(const std::vector<FieldStep>& steps, const FieldColumn& column) {
  if (have_numpy()) {
    py::array_t<double> array(static_cast<py::ssize_t>(steps.size()));
    double* out = array.mutable_data();
    for (std::size_t i = 0; i < steps.size(); ++i) {
      // A float64 array has no place for None, so a missing value becomes NaN. The list made
      // without numpy holds None at the same position, and both forms keep one entry per step.
      out[i] = column.get(steps[i]).value_or(std::numeric_limits<double>::quiet_NaN());
    }
    return array;
  }
  py::list list;
  for (const FieldStep& s : steps) {
    const std::optional<double> value = column.get(s);
    // Both branches are wrapped in py::object because the conditional operator needs one common
    // type, and float_ and none are different ones.
    list.append(value ? py::object(py::float_(*value)) : py::object(py::none()));
  }
  return list;
}

py::object optional_float(const std::optional<double>& value) {
  return value ? py::object(py::float_(*value)) : py::object(py::none());
}

// The schedule is read inside raising(), so an unreadable one is reported like a failed run. If
// any data set fails, the exception leaves before the record is returned, and the results of the
// data sets before it are dropped.
FieldRunObject run_field(const py::handle& deck_arg, const py::handle& schedule_arg) {
  const Deck deck = deck_argument(deck_arg);
  const std::optional<std::string> schedule_path = path_of(schedule_arg);
  if (!schedule_path) {
    throw py::type_error("schedule is the path of a schedule file (str, bytes or os.PathLike)");
  }
  auto record = std::make_shared<FieldRunRecord>();
  record->deck = deck.name;
  record->schedule = *schedule_path;
  raising<RunFailure>([&] {
    const Schedule schedule = read_schedule_file(*schedule_path);
    // Other Python threads can run during the model runs, which work on C++ values only; no Python
    // object may be touched while this is in scope. On a failure its destructor takes the lock
    // back before raising() catches the error.
    py::gil_scoped_release unlocked;
    for (const DeckValues& d : deck.data_sets) {
      // Made afresh for each data set, since the production step is that data set's own DT; the
      // other settings keep their defaults.
      FieldSettings settings;
      settings.production_step = d.data_set.DT;
      record->results.push_back(run_field_model(d, schedule, settings));
    }
  });
  // The pointer becomes one to a const record here, and from now on nothing writes to it.
  return FieldRunObject{std::move(record)};
}

void bind_field_data_set_run(py::module_& m) {
  py::class_<FieldDataSetRunObject> set(
      m, "FieldDataSetRun",
      docstring("A data set as the field model ran it through the schedule: the well's response "
                "per production step and BETA.")
          .c_str());
  set.def_property_readonly(
      "number", [](const FieldDataSetRunObject& o) { return o.index + 1; },
      docstring("The data set's place in the deck, from 1.").c_str());
  set.def_property_readonly(
      "inputs", [](const FieldDataSetRunObject& o) { return inputs_dict(o.result().inputs); },
      docstring("The data set's deck values, a dict name to value (RW ... MORE).").c_str());
  set.def_property_readonly(
      "step",
      [](const FieldDataSetRunObject& o) {
        const std::vector<FieldStep>& steps = o.result().response;
        return count_array(steps.size(), [&](std::size_t i) { return steps[i].step; });
      },
      docstring("The production steps 1 .. n, a numpy int32 array (or a list of ints).").c_str());
  for (const FieldColumn& column : kFieldColumns) {
    // The capture refers to the row in kFieldColumns, not to the loop's variable, so it is still
    // valid when Python reads the property long after this loop has ended.
    set.def_property_readonly(
        column.name,
        [&column](const FieldDataSetRunObject& o) {
          return double_column(o.result().response, column);
        },
        docstring(std::string(column.doc) +
                  " A numpy float64 array when numpy is present, else a list of floats.")
            .c_str());
  }
  set.def_property_readonly(
      "calculated_beta",
      [](const FieldDataSetRunObject& o) { return optional_float(o.result().calculated_beta); },
      docstring("BETA from the produced response before the tail; None when it does not exist.")
          .c_str());
  set.def_property_readonly(
      "continued_beta",
      [](const FieldDataSetRunObject& o) { return optional_float(o.result().continued_beta); },
      docstring("BETA with the exponential continuation of the tail; None when not continued.")
          .c_str());
  set.def_property_readonly(
      "implied_sor",
      [](const FieldDataSetRunObject& o) {
        const FieldResult& r = o.result();
        // With PARTK = 4 and a BETA of 1 the SOR is 1 / (4 + 1) = 0.2. Both keys are put in the
        // dict whether or not their BETA exists, so a caller can look them up without a test.
        const auto sor = [&](const std::optional<double>& beta) {
          const double PARTK = r.inputs.PARTK;
          return beta ? py::object(py::float_(*beta / (PARTK + *beta))) : py::object(py::none());
        };
        py::dict sors;
        sors["calculated"] = sor(r.calculated_beta);
        sors["continued"] = sor(r.continued_beta);
        return sors;
      },
      docstring("The SOR each BETA implies, BETA / (PARTK + BETA): {'calculated': ..., "
                "'continued': ...}, None where that BETA does not exist.")
          .c_str());
  set.def("__repr__", [](const FieldDataSetRunObject& o) {
    return "<swctt.FieldDataSetRun: data set " + std::to_string(o.index + 1) + ">";
  });
}

}  // namespace

void bind_field_run(py::module_& m) {
  bind_field_data_set_run(m);
  py::class_<FieldRunObject> run_class(
      m, "FieldRun",
      docstring("What the field model's run of a deck through a schedule produced, per data set.")
          .c_str());
  run_class.def_property_readonly(
      "deck", [](const FieldRunObject& o) { return o.record->deck; }, "The deck's name.");
  run_class.def_property_readonly(
      "schedule", [](const FieldRunObject& o) { return o.record->schedule; },
      "The schedule file's path.");
  run_class.def_property_readonly(
      "data_sets",
      [](const FieldRunObject& o) {
        py::list sets;
        for (std::size_t i = 0; i < o.record->results.size(); ++i) {
          // Each object copies the shared_ptr, not the results. Every read of data_sets makes new
          // objects, so two reads give equal contents but not identical objects. The cast finds
          // FieldDataSetRun by its registration, which bind_field_run() makes first.
          sets.append(py::cast(FieldDataSetRunObject{o.record, i}));
        }
        return sets;
      },
      docstring("The data sets in deck order, a list of swctt.FieldDataSetRun.").c_str());
  run_class.def(
      "json",
      [](const FieldRunObject& o) {
        // ordered_json keeps the keys in the order they were inserted, where plain json would sort
        // them by name.
        nlohmann::ordered_json sets = nlohmann::ordered_json::array();
        for (std::size_t i = 0; i < o.record->results.size(); ++i) {
          sets.push_back(field_data_set_json(static_cast<int>(i + 1), o.record->results[i]));
        }
        return python_value(sets);
      },
      signed_docstring("json(self, /)",
                       "The data sets as the scripted mode's --json file with --schedule holds "
                       "them (its 'data_sets'), as Python data.")
          .c_str());
  run_class.def("__repr__", [](const FieldRunObject& o) {
    const std::size_t n = o.record->results.size();
    // py::repr quotes and escapes the deck's name as Python does, so a name with a quote or a line
    // break still gives a one-line text.
    return "<swctt.FieldRun of " + py::repr(py::str(o.record->deck)).cast<std::string>() + ": " +
           std::to_string(n) + (n == 1 ? " data set>" : " data sets>");
  });
  m.def("run_field", &run_field, py::arg("deck"), py::arg("schedule"));
}

}  // namespace swctt::python
