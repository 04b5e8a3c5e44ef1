/*
 * Runs a deck for Python and exposes the results as read-only objects. run() turns its Python
 * arguments into plain C++ values, simulates with the interpreter lock released, and returns a
 * RunObject that owns a shared RunRecord. The data set and layer objects reached from it carry
 * that same record plus indices, so they look their values up on each read and stay usable after
 * the Run object itself is gone. Plain numbers and step columns are bound from constexpr tables of
 * name, member pointer and docstring, while properties that need a conversion of their own are
 * written out by hand.
 */
#include "run_objects.h"

#include <array>
#include <optional>
#include <utility>

#include "api/deck.h"
#include "api/run.h"
#include "check/diagnostic.h"
#include "check/diagnostics.h"
#include "cli/results_json.h"
#include "deck_objects.h"
#include "errors.h"
#include "thread_pools.h"
#include "values.h"

namespace swctt::python {

namespace {

/// A real of a result `Result`, read-only.
template <class Result>
struct RealField {
  const char* name;
  // Pointer to member, so one getter serves every row: the binding loops copy it into a lambda
  // that reads `result.*member`.
  float Result::*member;
  const char* doc;
};

// The size is written out, so a new row needs the count raised too. A row too many does not
// compile, but a count too high compiles and leaves a last entry with a null name for the binding
// loop.
constexpr std::array<RealField<LayerResult>, 8> kLayerDerived{{
    {"VCELL", &LayerResult::VCELL, "Cell volume 2 pi XLMIX^2 H POR (1 - SOR), ft3."},
    {"QINJ", &LayerResult::QINJ, "Injection rate of the layer, bbl/day."},
    {"QPROD", &LayerResult::QPROD, "Production rate of the layer, bbl/day."},
    {"FLUX", &LayerResult::FLUX, "Flux at the injection rate, ft2/day."},
    {"DTAU", &LayerResult::DTAU, "Scaled time step DT FLUX / XLMIX^2."},
    {"BETA", &LayerResult::BETA, "Oil-water ratio of A in the layer, PARTK SOR / (1 - SOR)."},
    {"ALPHA", &LayerResult::ALPHA, "Reaction number RATEK XLMIX^2 / FLUX."},
    {"RINV", &LayerResult::RINV, "Radius of investigation, ft."},
}};

// Plain floats cannot say "no value", so the loop that binds these tests the data set's refused
// flag first and gives None.
constexpr std::array<RealField<DataSetResult>, 4> kMoments{{
    {"SUMA", &DataSetResult::SUMA,
     "Total A produced (before the tail); None for a refused data set."},
    {"SUMQA", &DataSetResult::SUMQA,
     "First moment of A over the cumulative volume; None for a refused data set."},
    {"SUMB", &DataSetResult::SUMB,
     "Total B produced (before the tail); None for a refused data set."},
    {"SUMQB", &DataSetResult::SUMQB,
     "First moment of B over the cumulative volume; None for a refused data set."},
}};

/// A column of a table of steps (the response, a layer's steps): a real, or
/// a real that may not exist.
template <class Step, class Real = float>
struct StepColumn {
  const char* name;
  // Real is float or std::optional<float>; def_columns turns either into an optional, which is how
  // a missing value reaches the array.
  Real Step::*member;
  const char* doc;
};

constexpr std::array<StepColumn<ResponseStep>, 4> kResponseColumns{{
    {"QCUM", &ResponseStep::QCUM, "Cumulative produced volume at the end of each step, bbl."},
    {"QSTEP", &ResponseStep::QSTEP, "Volume produced in each step, bbl."},
    {"CAQ", &ResponseStep::CAQ, "A produced in each step, summed over the layers (conc x ft3)."},
    {"CBQ", &ResponseStep::CBQ, "B produced in each step, summed over the layers (conc x ft3)."},
}};

// A table of its own because the members are optionals: all entries of a std::array share one
// Real, so these cannot sit in kResponseColumns.
constexpr std::array<StepColumn<ResponseStep, std::optional<float>>, 2> kMeanColumns{{
    {"CAAVE", &ResponseStep::CAAVE,
     "Mean concentration of A in each step's production (unit of CINJ); none for a step that "
     "produced no volume."},
    {"CBAVE", &ResponseStep::CBAVE,
     "Mean concentration of B in each step's production; none for a step that produced no "
     "volume."},
}};

constexpr std::array<StepColumn<ProductionStep>, 5> kLayerColumns{{
    {"TIME", &ProductionStep::TIME, "Time at the end of each recorded step, days."},
    {"BBLS", &ProductionStep::BBLS, "Volume the layer has produced so far, bbl."},
    {"MBTOT", &ProductionStep::MBTOT, "Material balance: tracer in place plus A and B produced."},
    {"CA2Q", &ProductionStep::CA2Q, "A produced in the step (conc x ft3)."},
    {"CB2Q", &ProductionStep::CB2Q, "B produced in the step (conc x ft3)."},
}};

// Appended directly to a column's own text by with_arrays(), hence the leading space.
constexpr const char* kArrays =
    " A numpy float32 array when numpy is present (the program's single-precision values; "
    "NaN where a value does not exist), else a list of floats (None there).";

std::string with_arrays(const char* doc) { return docstring(std::string(doc) + kArrays); }

// The columns of a table of steps as arrays; `rows(object)` is the table.
template <class Object, class Rows, class Step, class Real, std::size_t N>
void def_columns(py::class_<Object>& cls, Rows rows,
                 const std::array<StepColumn<Step, Real>, N>& columns) {
  // One read-only property per row. The getter runs long after this loop has ended, so it holds
  // its own copies of the member pointer and of `rows`.
  for (const StepColumn<Step, Real>& column : columns) {
    const auto member = column.member;
    cls.def_property_readonly(
        column.name,
        [member, rows](const Object& o) {
          // The array is put together on every read of the property, so Python code that loops
          // over steps does better to read the column once. Binding by reference avoids copying
          // the table, provided `rows` returns a reference too.
          const std::vector<Step>& table = rows(o);
          return real_array(table.size(),
                            [&](std::size_t i) { return std::optional<float>(table[i].*member); });
        },
        with_arrays(column.doc).c_str());
  }
}

// The numbers of the steps of a table, as `step`.
template <class Object, class Rows>
void def_step_numbers(py::class_<Object>& cls, Rows rows, const char* doc) {
  // Takes each number from the step's own `step` member and not from its index, so it is right
  // even where the recorded steps are not numbered consecutively.
  cls.def_property_readonly(
      "step",
      [rows](const Object& o) {
        const auto& table = rows(o);
        return count_array(table.size(), [&](std::size_t i) { return table[i].step; });
      },
      docstring(std::string(doc) + ", a numpy int32 array (or a list of ints).").c_str());
}

// A finite SOR, as the JSON gives it; None otherwise.
py::object sor(const std::optional<float>& beta, float partk) {
  // None has three causes: there is no BETA, implied_sor() gives no value for it, or the value is
  // infinite or NaN. Each optional is tested before it is dereferenced, so the order of the tests
  // matters.
  if (!beta) return py::none();
  const std::optional<double> value = implied_sor(*beta, partk);
  if (!value || !std::isfinite(*value)) return py::none();
  return py::float_(*value);
}

// Everything that touches a Python object happens before the lock is released: the deck becomes
// text, the thread count a pool and the report a path. Another Python thread may then edit its
// Deck during the run without changing what this run reads.
RunObject run(const py::handle& deck_arg, const py::object& report, const py::object& threads) {
  const Deck deck = deck_argument(deck_arg);
  // Written out before the run starts, so a deck that cannot be written fails as a DeckFailure
  // while the report file is still untouched.
  const std::string text = raising<DeckFailure>([&] { return deck_text(deck); });
  RunSettings settings;
  settings.pool = shared_pool(thread_count(threads));
  if (!report.is_none()) {
    settings.report = path_of(report);
    // Without this test a value that is not a path would leave settings.report empty, just as None
    // does, and the run would quietly write no report.
    if (!settings.report) throw py::type_error("report is a path (str or os.PathLike), or None");
  }
  auto record = std::make_shared<RunRecord>();
  record->deck = deck.name;
  {
    // The inner block ends the release before the record is handed back. If the run throws,
    // unwinding also takes the lock again before pybind11 turns the exception into a Python one.
    // Code inside the block, including what raising() does there, must not touch Python objects.
    const py::gil_scoped_release release;
    raising<RunFailure>([&] { run_deck_text(text, deck.name, settings, record->collector); });
  }
  return RunObject{std::move(record)};
}

// Getters go through o.result(), which finds the layer in the shared record.
void bind_layer_run(py::module_& m) {
  py::class_<LayerRunObject> layer(m, "LayerRun",
                                   docstring("A layer of a data set as the run left it.").c_str());
  layer.def_property_readonly(
      "inputs", [](const LayerRunObject& o) { return inputs_dict(o.result().inputs); },
      docstring("The layer's deck values, a dict name to value (LAYER ... LAST).").c_str());
  for (const RealField<LayerResult>& field : kLayerDerived) {
    const auto member = field.member;
    layer.def_property_readonly(
        field.name, [member](const LayerRunObject& o) { return real(o.result().*member); },
        docstring(std::string(field.doc) + " Derived at the layer start.").c_str());
  }
  layer.def_property_readonly(
      "NFRONT", [](const LayerRunObject& o) { return o.result().front_cell; },
      docstring("The front cell at the end of the injection.").c_str());
  layer.def_property_readonly(
      "production_end",
      [](const LayerRunObject& o) -> py::object {
        const auto& end = o.result().end;
        if (!end) return py::none();
        // Every value other than kTime reads as 'depletion', so a further ProductionEnd value
        // would need a case here.
        return py::str(*end == ProductionEnd::kTime ? "time" : "depletion");
      },
      docstring("How the production ended: 'time' (TPROD reached) or 'depletion'.").c_str());
  layer.def_property_readonly(
      "production_steps", [](const LayerRunObject& o) { return o.result().steps.size(); },
      "Number of recorded production steps.");
  // The explicit `const auto&` return type matters: a lambda returns by value by default, which
  // would copy the whole vector of steps on every read of a column.
  const auto steps = [](const LayerRunObject& o) -> const auto& { return o.result().steps; };
  // The step numbers and the columns use the same accessor, so entry i of each array belongs to
  // the same recorded step.
  def_step_numbers(layer, steps, "The recorded production steps' numbers");
  def_columns(layer, steps, kLayerColumns);
  layer.def("__repr__", [](const LayerRunObject& o) {
    // The stored indices count from 0 and are shown from 1: data_set 0 with layer 1 prints as
    // "data set 1, layer 2".
    return "<swctt.LayerRun: data set " + std::to_string(o.data_set + 1) + ", layer " +
           std::to_string(o.layer + 1) + ">";
  });
}

void bind_data_set_run(py::module_& m) {
  py::class_<DataSetRunObject> set(
      m, "DataSetRun",
      docstring("A data set as the run left it: its inputs, its layers, the "
                "well's response per production step and BETA.")
          .c_str());
  set.def_property_readonly(
      "number", [](const DataSetRunObject& o) { return o.result().number; },
      docstring("The data set's place in the deck, from 1.").c_str());
  set.def_property_readonly(
      "inputs", [](const DataSetRunObject& o) { return inputs_dict(o.result().inputs); },
      docstring("The data set's deck values, a dict name to value (RW ... MORE).").c_str());
  set.def_property_readonly(
      "refused", [](const DataSetRunObject& o) { return o.result().refused; },
      docstring("True when the storage check refused the data set (NOT ENOUGH STORAGE FOR OUTPUT).")
          .c_str());
  set.def_property_readonly(
      "layers",
      [](const DataSetRunObject& o) {
        py::list layers;
        // Each element holds the record and its two indices, not the layer's results. The list is
        // new on each read, so changing it in Python leaves the run as it was.
        for (std::size_t j = 0; j < o.result().layers.size(); ++j) {
          layers.append(py::cast(LayerRunObject{o.record, o.index, j}));
        }
        return layers;
      },
      docstring("The layers that ran, a list of swctt.LayerRun.").c_str());
  set.def_property_readonly(
      "NMAX",
      [](const DataSetRunObject& o) -> py::object {
        // None keeps a refused data set apart from one that ran and has a response of no steps,
        // which gives 0.
        if (o.result().refused) return py::none();
        return py::int_(o.result().response.size());
      },
      docstring("Production steps of the response; None for a refused data set.").c_str());
  const auto response = [](const DataSetRunObject& o) -> const auto& {
    return o.result().response;
  };
  // The columns have no refusal test of their own: their length is that of the response table, the
  // same size that NMAX reports.
  def_step_numbers(set, response, "The production steps 1 .. NMAX");
  def_columns(set, response, kResponseColumns);
  def_columns(set, response, kMeanColumns);
  for (const RealField<DataSetResult>& field : kMoments) {
    const auto member = field.member;
    set.def_property_readonly(
        field.name,
        [member](const DataSetRunObject& o) -> py::object {
          if (o.result().refused) return py::none();
          return real(o.result().*member);
        },
        docstring(field.doc).c_str());
  }
  set.def_property_readonly(
      "calculated_beta",
      [](const DataSetRunObject& o) -> py::object {
        // The flag decides here, not the stored number, as for the moments above.
        if (o.result().refused) return py::none();
        return real(o.result().calculated_beta);
      },
      docstring("BETA from the produced response: the ratio of the mean produced volumes of A and "
                "B, less "
                "1, before the tail; None for a refused data set.")
          .c_str());
  // No refusal test, unlike calculated_beta: whether there was a continuation is told by the value
  // itself. QBARA and QBARB work the same way.
  set.def_property_readonly(
      "continued_beta", [](const DataSetRunObject& o) { return real(o.result().continued_beta); },
      docstring(
          "BETA with the exponential continuation of the response's tail; None when the response "
          "was not continued.")
          .c_str());
  set.def_property_readonly(
      "QBARA", [](const DataSetRunObject& o) { return real(o.result().QBARA); },
      docstring("Mean produced volume of A with the tail, bbl; None when not continued.").c_str());
  set.def_property_readonly(
      "QBARB", [](const DataSetRunObject& o) { return real(o.result().QBARB); },
      docstring("Mean produced volume of B with the tail, bbl; None when not continued.").c_str());
  set.def_property_readonly(
      "implied_sor",
      [](const DataSetRunObject& o) {
        const DataSetResult& d = o.result();
        py::dict sors;
        // Both keys are present in every case, so callers test the value and not the key. With
        // PARTK 4, a BETA of 1 gives 1 / (4 + 1) = 0.2. The calculated entry needs the refused
        // test, as calculated_beta does.
        sors["calculated"] = d.refused ? py::none() : sor(d.calculated_beta, d.inputs.PARTK);
        sors["continued"] = sor(d.continued_beta, d.inputs.PARTK);
        return sors;
      },
      docstring("The SOR that each BETA implies, BETA / (PARTK + BETA): a dict {'calculated': ..., "
                "'continued': ...}, None where that BETA does not exist.")
          .c_str());
  set.def_property_readonly(
      "warnings",
      [](const DataSetRunObject& o) {
        py::list lines;
        // Worked out from the stored result on each read; the run itself does not keep these
        // lines.
        for (const Diagnostic& d : warnings(o.result())) lines.append(warning_line(d));
        return lines;
      },
      docstring("The warnings of `swctt check` for the data set, a line each as the scripted mode "
                "prints them ('data set 1, layer 2: negative-weight: ...; what to change: ...'); "
                "empty when there are none.")
          .c_str());
  set.def("__repr__", [](const DataSetRunObject& o) {
    return "<swctt.DataSetRun: data set " + std::to_string(o.result().number) + ">";
  });
}

}  // namespace

// Registers all three classes along with run(). The lists of layers and data sets are filled with
// py::cast, which raises for a type that is not registered, so none of these bindings can be left
// out.
void bind_run(py::module_& m) {
  bind_layer_run(m);
  bind_data_set_run(m);

  py::class_<RunObject> run_class(
      m, "Run", docstring("What a run of a deck produced, per data set.").c_str());
  run_class.def_property_readonly(
      "deck", [](const RunObject& o) { return o.record->deck; }, "The deck's name.");
  run_class.def_property_readonly(
      "data_sets",
      [](const RunObject& o) {
        py::list sets;
        // The indices stay valid because run() has filled the collector before a RunObject exists,
        // and nothing bound here changes it afterwards.
        for (std::size_t i = 0; i < o.record->collector.data_sets().size(); ++i) {
          sets.append(py::cast(DataSetRunObject{o.record, i}));
        }
        return sets;
      },
      docstring("The data sets in deck order, a list of swctt.DataSetRun.").c_str());
  run_class.def(
      "json",
      [](const RunObject& o) {
        return python_value(results_json(o.record->deck, o.record->collector.data_sets()));
      },
      docstring("The results as the scripted mode's --json file holds them, as Python data (dicts, "
                "lists, numbers, None).")
          .c_str());
  run_class.def("__repr__", [](const RunObject& o) {
    // py::repr quotes and escapes the name as Python would: a deck named a.txt with one data set
    // prints as "<swctt.Run of 'a.txt': 1 data set>".
    const std::size_t n = o.record->collector.data_sets().size();
    return "<swctt.Run of " + py::repr(py::str(o.record->deck)).cast<std::string>() + ": " +
           std::to_string(n) + (n == 1 ? " data set>" : " data sets>");
  });

  // The parameters are generic Python objects, so pybind11 accepts any type for them and run()
  // does the checking, with messages of its own. The py::arg names are the keywords callers use,
  // so renaming one breaks their code.
  m.def(
      "run", &run, py::arg("deck"), py::arg("report") = py::none(), py::arg("threads") = py::none(),
      docstring(
          "run(deck, report=None, threads=None) -> Run\n\n"
          "Runs every data set of the deck (a swctt.Deck, or a path or deck text as read_deck() "
          "takes) in this process, as the console program does. `report`: a path; the report is "
          "written there byte for byte as the console program writes DUNMOL.OUT (replacing a file "
          "that is there); None writes no report. `threads`: the threads that simulate the layers "
          "(1 to 1024; 1: all on the calling thread), None for the program's default: "
          "SWCTT_THREADS when it is set, else every core; the results and the report are the "
          "same for any number. The interpreter lock is released during the run, so Python "
          "threads can run decks side by side. Raises DeckError when the deck cannot be read or "
          "written as "
          "it stands (before anything runs: no report is written), RunError with the program's "
          "message when the run fails or the report cannot be written (the report then keeps the "
          "lines written before the failure, as the console program's does).")
          .c_str());
}

}  // namespace swctt::python
