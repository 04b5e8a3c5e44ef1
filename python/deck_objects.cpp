#include "deck_objects.h"

#include <pybind11/stl.h>

#include <array>
#include <sstream>
#include <utility>

#include "errors.h"
#include "input/value_parse.h"
#include "values.h"

namespace swctt::python {

namespace {

/// One named value of a deck record: a real or a count of `Values`.
template <class Values>
struct Field {
  const char* name;
  float Values::*real;
  std::int32_t Values::*count;
  const char* doc;
};

constexpr std::array<Field<DataSetInputs>, 12> kDataSetFields{{
    {"RW", &DataSetInputs::RW, nullptr, "Well radius, ft (record 1)."},
    {"QITOT", &DataSetInputs::QITOT, nullptr, "Injection rate of the well, bbl/day (record 1)."},
    {"QPTOT", &DataSetInputs::QPTOT, nullptr, "Production rate of the well, bbl/day (record 1)."},
    {"DT", &DataSetInputs::DT, nullptr, "Time step of every phase, days (record 1)."},
    {"TINJ", &DataSetInputs::TINJ, nullptr, "Duration of the tracer slug, days (record 2)."},
    {"TFLOW", &DataSetInputs::TFLOW, nullptr, "Duration of the whole injection, days (record 2)."},
    {"TSOAK", &DataSetInputs::TSOAK, nullptr, "Duration of the shut-in, days (record 2)."},
    {"TPROD", &DataSetInputs::TPROD, nullptr,
     "Duration of production, days (record 2); TPROD / DT may not exceed 1000."},
    {"PARTK", &DataSetInputs::PARTK, nullptr, "Partition coefficient of A, oil/water (record 3)."},
    {"CINJ", &DataSetInputs::CINJ, nullptr, "Concentration of A in the slug (record 3)."},
    {"NPRINT", nullptr, &DataSetInputs::NPRINT,
     "Print interval of the report's progress lines, steps (record 4)."},
    {"MORE", nullptr, &DataSetInputs::MORE, "1 or more: another data set follows (record 4)."},
}};

constexpr std::array<Field<LayerInputs>, 9> kLayerFields{{
    {"LAYER", nullptr, &LayerInputs::LAYER, "Layer number (layer record 1)."},
    {"H", &LayerInputs::H, nullptr, "Thickness, ft (layer record 1)."},
    {"POR", &LayerInputs::POR, nullptr, "Porosity, fraction (layer record 1)."},
    {"XLMIX", &LayerInputs::XLMIX, nullptr, "Mixing length (cell width), ft (layer record 1)."},
    {"SOR", &LayerInputs::SOR, nullptr, "Residual oil saturation, fraction (layer record 1)."},
    {"RATEK", &LayerInputs::RATEK, nullptr,
     "Rate constant of the hydrolysis of A into B, 1/day (layer record 1)."},
    {"FFLOW", &LayerInputs::FFLOW, nullptr,
     "Share of the injection entering the layer (layer record 2)."},
    {"FPROD", &LayerInputs::FPROD, nullptr,
     "Share of the production the layer delivers (layer record 2)."},
    {"LAST", nullptr, &LayerInputs::LAST, "1: the data set's last layer (layer record 2)."},
}};

std::string type_name(const py::handle& value) { return Py_TYPE(value.ptr())->tp_name; }

// A value set from Python becomes the real that its shortest decimal text
// gives in a deck: SOR = 0.3 holds what "0.3" holds, by the reader's rule.
float deck_real(const char* name, const py::handle& value) {
  double number = 0;
  try {
    number = value.cast<double>();
  } catch (const py::cast_error&) {
    throw py::type_error(std::string(name) + " is a real: give a number (not an object of type " +
                         type_name(value) + ")");
  }
  const std::string text = double_text(number);
  float real = 0;
  if (parse_real(text, real) != ValueStatus::ok) {
    throw py::value_error(std::string(name) + ": " + text +
                          " is not a value a deck holds (a finite single-precision real)");
  }
  return real;
}

std::int32_t deck_count(const char* name, const py::handle& value) {
  if (!PyIndex_Check(value.ptr())) {
    throw py::type_error(std::string(name) + " is a count: give an int (not an object of type " +
                         type_name(value) + ")");
  }
  const auto index = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
  if (!index) throw py::error_already_set();
  const std::string text = py::str(index).cast<std::string>();
  std::int32_t count = 0;
  if (parse_count(text, count) != ValueStatus::ok) {
    throw py::value_error(std::string(name) + ": " + text +
                          " is not a count a deck holds (-2147483647 to 2147483647)");
  }
  return count;
}

template <class Values>
py::object get(const Values& values, const Field<Values>& field) {
  if (field.real) return real(values.*field.real);
  return py::int_(values.*field.count);
}

template <class Values>
void set(Values& values, const Field<Values>& field, const py::handle& value) {
  if (field.real) {
    values.*field.real = deck_real(field.name, value);
  } else {
    values.*field.count = deck_count(field.name, value);
  }
}

// The keyword arguments of a constructor, each a field's value.
template <class Values, std::size_t N>
void set_all(Values& values, const std::array<Field<Values>, N>& fields, const py::kwargs& given,
             const char* type) {
  for (const auto& [key, value] : given) {
    const std::string name = py::str(key).cast<std::string>();
    const Field<Values>* field = nullptr;
    for (const Field<Values>& f : fields) {
      if (name == f.name) field = &f;
    }
    if (!field) {
      throw py::type_error(std::string(type) + "() got an unexpected keyword argument '" + name +
                           "'");
    }
    set(values, *field, value);
  }
}

template <class Object, class Values, std::size_t N>
void def_fields(py::class_<Object>& cls, Values Object::*member,
                const std::array<Field<Values>, N>& fields) {
  for (const Field<Values>& field : fields) {
    const Field<Values>* f = &field;
    cls.def_property(
        field.name, [member, f](const Object& o) { return get(o.*member, *f); },
        [member, f](Object& o, const py::handle& value) { set(o.*member, *f, value); },
        docstring(field.doc).c_str());
  }
}

template <class Values, std::size_t N>
std::string values_repr(const Values& values, const std::array<Field<Values>, N>& fields) {
  std::string text;
  for (const Field<Values>& field : fields) {
    if (!text.empty()) text += ", ";
    text += std::string(field.name) + "=" + std::string(py::str(py::repr(get(values, field))));
  }
  return text;
}

template <class Values, std::size_t N>
py::dict values_dict(const Values& values, const std::array<Field<Values>, N>& fields) {
  py::dict dict;
  for (const Field<Values>& field : fields) dict[field.name] = get(values, field);
  return dict;
}

// Element `item` of a list, which must be a `T`; `where` names it for the
// message (built only then).
template <class T, class Where>
T& element(const py::handle& item, const Where& where, const char* type) {
  if (!py::isinstance<T>(item)) {
    throw py::type_error(where() + " is not a swctt." + type + " (it is of type " +
                         type_name(item) + ")");
  }
  return item.cast<T&>();
}

// A list attribute takes a list as it is (the attribute is that list) and
// any other iterable as a new list.
py::list list_of(const py::handle& value) {
  if (py::isinstance<py::list>(value)) return py::reinterpret_borrow<py::list>(value);
  return py::list(py::reinterpret_borrow<py::object>(value));
}

py::list copied_layers(const py::list& layers) {
  py::list copy;
  for (std::size_t j = 0; j < layers.size(); ++j) {
    const auto where = [j] { return "layers[" + std::to_string(j) + "]"; };
    copy.append(py::cast(LayerObject{element<LayerObject>(layers[j], where, "Layer").values}));
  }
  return copy;
}

DataSetObject copied(const DataSetObject& data_set) {
  return DataSetObject{data_set.values, copied_layers(data_set.layers)};
}

DeckObject copied(const DeckObject& deck) {
  DeckObject copy{deck.name, py::list()};
  for (std::size_t i = 0; i < deck.data_sets.size(); ++i) {
    const auto where = [i] { return "data_sets[" + std::to_string(i) + "]"; };
    copy.data_sets.append(
        py::cast(copied(element<DataSetObject>(deck.data_sets[i], where, "DataSet"))));
  }
  return copy;
}

std::string plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A str with a line end is deck text (a deck has at least six records, each
// on its own line); any other str, or an os.PathLike, is a path.
Deck read_argument(const py::handle& arg, const std::string& text_name) {
  const std::optional<std::string> given = path_of(arg);
  if (!given) {
    throw py::type_error("a deck is a swctt.Deck, a path or deck text (not an object of type " +
                         type_name(arg) + ")");
  }
  const bool text = py::isinstance<py::str>(arg) && given->find('\n') != std::string::npos;
  return raising<DeckFailure>([&] {
    if (!text) return read_deck_file(*given);
    std::istringstream in(*given);
    return read_deck(in, text_name);
  });
}

constexpr const char* kTextName = "<text>";

}  // namespace

Deck deck_of(const DeckObject& deck) {
  Deck values{deck.name, {}};
  values.data_sets.reserve(deck.data_sets.size());
  for (std::size_t i = 0; i < deck.data_sets.size(); ++i) {
    const auto set_where = [i] { return "Deck.data_sets[" + std::to_string(i) + "]"; };
    const DataSetObject& data_set = element<DataSetObject>(deck.data_sets[i], set_where, "DataSet");
    DeckValues& out = values.data_sets.emplace_back();
    out.data_set = data_set.values;
    for (std::size_t j = 0; j < data_set.layers.size(); ++j) {
      const auto where = [&] { return set_where() + ".layers[" + std::to_string(j) + "]"; };
      out.layers.push_back(element<LayerObject>(data_set.layers[j], where, "Layer").values);
    }
  }
  return values;
}

Deck deck_argument(const py::handle& arg) {
  if (py::isinstance<DeckObject>(arg)) return deck_of(arg.cast<const DeckObject&>());
  return read_argument(arg, kTextName);
}

py::object deck_object(const Deck& deck) {
  DeckObject object{deck.name, py::list()};
  for (const DeckValues& data_set : deck.data_sets) {
    DataSetObject set{data_set.data_set, py::list()};
    for (const LayerInputs& layer : data_set.layers) {
      set.layers.append(py::cast(LayerObject{layer}));
    }
    object.data_sets.append(py::cast(std::move(set)));
  }
  return py::cast(std::move(object));
}

py::dict inputs_dict(const DataSetInputs& values) { return values_dict(values, kDataSetFields); }

py::dict inputs_dict(const LayerInputs& values) { return values_dict(values, kLayerFields); }

void bind_deck(py::module_& m) {
  py::class_<LayerObject> layer(
      m, "Layer",
      docstring("A layer of a data set: the values of its two records, by name "
                "(LAYER, H, POR, XLMIX, SOR, RATEK; FFLOW, FPROD, LAST).\n\n"
                "Reals hold single-precision values: a number set here becomes "
                "what its decimal text gives in a deck (SOR = 0.3 holds what "
                "\"0.3\" holds). Reading one gives it with its shortest digits.")
          .c_str());
  layer.def(
      py::init([](const py::kwargs& values) {
        LayerObject object;
        set_all(object.values, kLayerFields, values, "Layer");
        return object;
      }),
      docstring("Layer(**values): a layer with the values given by name, 0 for the rest.").c_str());
  def_fields(layer, &LayerObject::values, kLayerFields);
  layer.def(
      "copy", [](const LayerObject& o) { return LayerObject{o.values}; }, "An independent copy.");
  layer.def("__copy__", [](const LayerObject& o) { return LayerObject{o.values}; });
  layer.def("__deepcopy__",
            [](const LayerObject& o, const py::handle&) { return LayerObject{o.values}; });
  layer.def("__repr__", [](const LayerObject& o) {
    return "Layer(" + values_repr(o.values, kLayerFields) + ")";
  });

  py::class_<DataSetObject> data_set(
      m, "DataSet",
      docstring(
          "A data set of a deck: the values of its records 1 to 4, by name (RW, QITOT, QPTOT, DT; "
          "TINJ, TFLOW, TSOAK, TPROD; PARTK, CINJ; NPRINT, MORE), and its layers, a list of "
          "swctt.Layer. Reals behave as in swctt.Layer.")
          .c_str());
  data_set.def(
      py::init([](const py::object& layers, const py::kwargs& values) {
        DataSetObject object{DataSetInputs{}, layers.is_none() ? py::list() : list_of(layers)};
        set_all(object.values, kDataSetFields, values, "DataSet");
        return object;
      }),
      py::arg("layers") = py::none(),
      docstring("DataSet(layers=None, **values): a data set with these layers (a list of "
                "swctt.Layer) and the values given by name, 0 for the rest.")
          .c_str());
  def_fields(data_set, &DataSetObject::values, kDataSetFields);
  data_set.def_property(
      "layers", [](const DataSetObject& o) { return o.layers; },
      [](DataSetObject& o, const py::handle& value) { o.layers = list_of(value); },
      docstring("The layers, a list of swctt.Layer in deck order; edit it as any list.").c_str());
  data_set.def(
      "copy", [](const DataSetObject& o) { return copied(o); },
      docstring("An independent copy, its layers copied too.").c_str());
  data_set.def("__copy__", [](const DataSetObject& o) { return copied(o); });
  data_set.def("__deepcopy__", [](const DataSetObject& o, const py::handle&) { return copied(o); });
  data_set.def("__repr__", [](const DataSetObject& o) {
    return "DataSet(" + values_repr(o.values, kDataSetFields) +
           ", layers=" + py::repr(o.layers).cast<std::string>() + ")";
  });

  py::class_<DeckObject> deck(
      m, "Deck",
      docstring(
          "An input deck: its name in messages and its data sets, a list of swctt.DataSet in deck "
          "order. Edit the values in place (deck.data_sets[0].layers[0].SOR = 0.25) or the lists; "
          "text() gives the deck the console program reads.")
          .c_str());
  deck.def(
      py::init([](const py::object& data_sets, std::string name) {
        return DeckObject{std::move(name), data_sets.is_none() ? py::list() : list_of(data_sets)};
      }),
      py::arg("data_sets") = py::none(), py::arg("name") = "<deck>",
      docstring("Deck(data_sets=None, name='<deck>'): a deck of these data sets (a list of "
                "swctt.DataSet).")
          .c_str());
  deck.def_readwrite(
      "name", &DeckObject::name,
      docstring("The deck's name in messages: the path it was read from, '<text>' for deck "
                "text.")
          .c_str());
  deck.def_property(
      "data_sets", [](const DeckObject& o) { return o.data_sets; },
      [](DeckObject& o, const py::handle& value) { o.data_sets = list_of(value); },
      docstring("The data sets, a list of swctt.DataSet in deck order; edit it as any list.")
          .c_str());
  deck.def(
      "text",
      [](const DeckObject& o) {
        return raising<DeckFailure>([&] { return deck_text(deck_of(o)); });
      },
      docstring(
          "The deck as text that the console program reads back as exactly these values: one line "
          "per record, each real in its shortest exact form, a remark naming the values after "
          "each record. Raises DeckError when the data sets cannot be written as they stand: a "
          "data set without layers, or a MORE or LAST that does not match where the data sets "
          "and layers end (MORE 1 or more on each data set but the last and below 1 on the last; "
          "LAST 1 on each data set's last layer only; a data set whose TPROD / DT exceeds 1000 "
          "holds its first layer only).")
          .c_str());
  deck.def(
      "copy", [](const DeckObject& o) { return copied(o); },
      docstring("An independent copy, its data sets and layers copied too.").c_str());
  deck.def("__copy__", [](const DeckObject& o) { return copied(o); });
  deck.def("__deepcopy__", [](const DeckObject& o, const py::handle&) { return copied(o); });
  deck.def("__repr__", [](const DeckObject& o) {
    return "<swctt.Deck " + py::repr(py::str(o.name)).cast<std::string>() + ", " +
           plural(o.data_sets.size(), "data set", "data sets") + ">";
  });

  m.def(
      "read_deck",
      [](const py::handle& path_or_text, const std::optional<std::string>& name) {
        return deck_object(read_argument(path_or_text, name.value_or(kTextName)));
      },
      py::arg("path_or_text"), py::arg("name") = py::none(),
      docstring(
          "read_deck(path_or_text, name=None) -> Deck\n\n"
          "Reads a deck by the console program's rules, from a file (a str without a line end, or "
          "an os.PathLike) or from deck text (a str with line ends; `name` is what messages call "
          "it, '<text>' by default). The data sets are those the program runs: data sets while "
          "MORE is 1 or more, layers until LAST is 1; a value left null keeps what the deck gave "
          "it before; a data set that the storage check refuses (TPROD / DT over 1000) holds its "
          "first layer only, as the program reads it. Raises DeckError with the program's message "
          "(\"deck 'well7.dat' line 5: ...\") when the deck cannot be opened or read.")
          .c_str());
}

}  // namespace swctt::python
