/*
 * Holds the Python side of an input deck: editable Layer, DataSet and Deck objects, and the
 * conversions between them and the plain Deck values that the reader and the text writer use. One
 * table of quantities per value struct drives the properties, keyword constructors, reprs and
 * dicts, all through get and set. Numbers from Python pass through decimal text and the deck's own
 * parsing functions before they are stored. Layers and data sets sit in ordinary Python lists that
 * accept anything, so element types are checked only when deck_of or a copy walks the lists.
 * Arguments come in through deck_argument, and decks that were read go out through deck_object.
 */
#include "deck_objects.h"

#include <pybind11/stl.h>

#include <array>
#include <cctype>
#include <sstream>
#include <string_view>
#include <type_traits>
#include <utility>

#include "errors.h"
#include "input/value_parse.h"
#include "state/deck_quantities.h"
#include "values.h"

namespace swctt::python {

namespace {

// A quantity's docstring: what it is, its unit and its record.
template <class Inputs>
std::string quantity_doc(const DeckQuantity<Inputs>& q, const char* records) {
  // A meaning "flow time" with unit "s" in record 2 gives "Flow time, s (record 2)."; an empty
  // unit drops its comma too.
  std::string doc(q.meaning);
  // toupper is undefined for a negative char, hence the step through unsigned char.
  doc[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(doc[0])));
  if (!q.unit.empty()) doc += ", " + std::string(q.unit);
  return doc + " (" + records + " " + std::to_string(q.record) + ").";
}

// A value set from Python becomes the real that its shortest decimal text
// gives in a deck: SOR = 0.3 holds what "0.3" holds, by the reader's rule.
float deck_real(std::string_view name, const py::handle& value) {
  // Two kinds of refusal: an object that does not convert to a double is a TypeError, a number
  // that parse_real does not accept is a ValueError.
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

// Takes an int or whatever offers __index__, such as a NumPy integer. A float is a TypeError even
// when whole: 2.0 is refused, not truncated.
std::int32_t deck_count(std::string_view name, const py::handle& value) {
  if (!PyIndex_Check(value.ptr())) {
    throw py::type_error(std::string(name) + " is a count: give an int (not an object of type " +
                         type_name(value) + ")");
  }
  // PyNumber_Index returns a new reference, which is taken over here, or null with a Python
  // exception pending, which is passed on as it stands.
  const auto index = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
  if (!index) throw py::error_already_set();
  // As text an int of more than 32 bits cannot wrap: 2**40 reaches parse_count as "1099511627776"
  // and is judged there, where a cast to a narrower type would come first otherwise.
  const std::string text = py::str(index).cast<std::string>();
  std::int32_t count = 0;
  if (parse_count(text, count) != ValueStatus::ok) {
    throw py::value_error(std::string(name) + ": " + text +
                          " is not a count a deck holds (-2147483647 to 2147483647)");
  }
  return count;
}

// Reads one field as a new Python number: a float member goes through real(), a member of the
// other type becomes an int.
template <class Inputs>
py::object get(const Inputs& values, const DeckQuantity<Inputs>& q) {
  py::object value;
  visit_member(q.in_inputs, values, [&](const auto& member) {
    // `member` is a const reference, so decltype gives const float&; without decay_t the
    // comparison with float would never hold and reals would be turned into ints.
    if constexpr (std::is_same_v<std::decay_t<decltype(member)>, float>) {
      value = real(member);
    } else {
      value = py::int_(member);
    }
  });
  return value;
}

// The conversion ends before the assignment, so a value that is refused leaves the field as it
// was.
template <class Inputs>
void set(Inputs& values, const DeckQuantity<Inputs>& q, const py::handle& value) {
  visit_member(q.in_inputs, values, [&](auto& member) {
    if constexpr (std::is_same_v<std::decay_t<decltype(member)>, float>) {
      member = deck_real(q.name, value);
    } else {
      member = deck_count(q.name, value);
    }
  });
}

// The keyword arguments of a constructor, each a field's value.
template <class Inputs, std::size_t N>
void set_all(Inputs& values, const std::array<DeckQuantity<Inputs>, N>& quantities,
             const py::kwargs& given, const char* type) {
  // Fields are set in the order given. A throw part way leaves the earlier ones set, which does no
  // harm in the constructors, as the half-filled object is dropped.
  for (const auto& [key, value] : given) {
    const std::string name = py::str(key).cast<std::string>();
    const DeckQuantity<Inputs>* field = nullptr;
    for (const DeckQuantity<Inputs>& q : quantities) {
      if (name == q.name) field = &q;
    }
    // No quantity has this name: the same kind of error that Python gives for an unknown keyword.
    if (!field) {
      throw py::type_error(std::string(type) + "() got an unexpected keyword argument '" + name +
                           "'");
    }
    set(values, *field, value);
  }
}

// Makes one read-write property per quantity. The accessors keep a pointer into `quantities` for
// as long as the class exists, so the array must be one that lives as long as the program, not a
// local or a temporary.
template <class Object, class Inputs, std::size_t N>
void def_quantities(py::class_<Object>& cls, Inputs Object::*member,
                    const std::array<DeckQuantity<Inputs>, N>& quantities, const char* records) {
  for (const DeckQuantity<Inputs>& quantity : quantities) {
    const DeckQuantity<Inputs>* q = &quantity;
    cls.def_property(
        std::string(quantity.name).c_str(),
        [member, q](const Object& o) { return get(o.*member, *q); },
        [member, q](Object& o, const py::handle& value) { set(o.*member, *q, value); },
        docstring(quantity_doc(quantity, records)).c_str());
  }
}

// Gives name=value pairs in table order, parted by ", ": the keyword form that the constructors
// accept.
template <class Inputs, std::size_t N>
std::string values_repr(const Inputs& values,
                        const std::array<DeckQuantity<Inputs>, N>& quantities) {
  std::string text;
  for (const DeckQuantity<Inputs>& q : quantities) {
    if (!text.empty()) text += ", ";
    text += std::string(q.name) + "=" + std::string(py::str(py::repr(get(values, q))));
  }
  return text;
}

// The dict holds new Python numbers, so changing it does not change `values`.
template <class Inputs, std::size_t N>
py::dict values_dict(const Inputs& values, const std::array<DeckQuantity<Inputs>, N>& quantities) {
  py::dict dict;
  for (const DeckQuantity<Inputs>& q : quantities)
    dict[py::str(std::string(q.name))] = get(values, q);
  return dict;
}

// Element `item` of a list, which must be a `T`; `where` names it for the
// message (built only then).
template <class T, class Where>
T& element(const py::handle& item, const Where& where, const char* type) {
  // The reference returned points into the C++ object that the Python instance holds: use it only
  // while the list, or another owner, keeps the item alive.
  if (!py::isinstance<T>(item)) {
    throw py::type_error(where() + " is not a swctt." + type + " (it is of type " +
                         type_name(item) + ")");
  }
  return item.cast<T&>();
}

// A list attribute takes a list as it is (the attribute is that list) and
// any other iterable as a new list.
py::list list_of(const py::handle& value) {
  // Borrowing shares the caller's list: later edits show on both sides, and two objects given the
  // same list share it. Element types are not checked here.
  if (py::isinstance<py::list>(value)) return py::reinterpret_borrow<py::list>(value);
  // Runs through the iterable once, so a generator is used up; a value that is not iterable raises
  // Python's own TypeError.
  return py::list(py::reinterpret_borrow<py::object>(value));
}

// A layer holds no Python list, so copying its values is already a deep copy.
LayerObject copied(const LayerObject& layer) { return LayerObject{layer.values}; }

// Each element is checked and wrapped in a new Python object; a wrong one at index 2 is reported
// as "layers[2]".
py::list copied_layers(const py::list& layers) {
  py::list copy;
  for (std::size_t j = 0; j < layers.size(); ++j) {
    const auto where = [j] { return "layers[" + std::to_string(j) + "]"; };
    copy.append(py::cast(copied(element<LayerObject>(layers[j], where, "Layer"))));
  }
  return copy;
}

// The list needs copied_layers: copying a py::list only adds a reference, and both data sets would
// then edit the same layers.
DataSetObject copied(const DataSetObject& data_set) {
  return DataSetObject{data_set.values, copied_layers(data_set.layers)};
}

// `file` is carried along with the name; the Python class has no property for it, so it could not
// be put back later.
DeckObject copied(const DeckObject& deck) {
  DeckObject copy{deck.name, py::list(), deck.file};
  for (std::size_t i = 0; i < deck.data_sets.size(); ++i) {
    const auto where = [i] { return "data_sets[" + std::to_string(i) + "]"; };
    copy.data_sets.append(
        py::cast(copied(element<DataSetObject>(deck.data_sets[i], where, "DataSet"))));
  }
  return copy;
}

// The count 1 alone takes the singular: "1 data set", but "0 data sets".
std::string plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A str with a line end is deck text (a deck has at least six records, each
// on its own line); any other str, bytes, or an os.PathLike, is a path.
// `what` says what the argument may be, for the message.
Deck read_argument(const py::handle& arg, const std::string& text_name, const char* what) {
  // An empty result means that the argument is neither a string nor a path, which is a TypeError
  // and not a failed read.
  const std::optional<std::string> given = path_of(arg);
  if (!given) {
    throw py::type_error(std::string(what) + " (not an object of type " + type_name(arg) + ")");
  }
  // Only a str can be deck text: bytes holding a line end are still taken as a path.
  const bool text = py::isinstance<py::str>(arg) && given->find('\n') != std::string::npos;
  // `text_name` serves deck text alone; for a file the reader is given nothing but the path.
  return raising<DeckFailure>([&] {
    if (!text) return read_deck_file(*given);
    std::istringstream in(*given);
    return read_deck(in, text_name);
  });
}

// copy(), and the same for the copy module: every copy is a deep one.
template <class Object>
void def_copies(py::class_<Object>& cls, const char* doc) {
  // __copy__ is deep as well, so copy.copy does not leave two decks sharing lists. __deepcopy__
  // ignores the memo it is given: a layer listed twice in a deck comes out as two separate layers.
  cls.def(
      "copy", [](const Object& o) { return copied(o); },
      signed_docstring("copy(self, /)", doc).c_str());
  cls.def("__copy__", [](const Object& o) { return copied(o); });
  cls.def("__deepcopy__", [](const Object& o, const py::handle&) { return copied(o); });
}

// The name deck text goes by in messages when the caller gives none.
constexpr const char* kTextName = "<text>";

}  // namespace

// Takes a snapshot: the values are copied out of the Python objects, so later edits in Python do
// not reach the result. It walks Python lists, so the interpreter lock must be held.
Deck deck_of(const DeckObject& deck) {
  Deck values{deck.name, {}, deck.file};
  // One allocation for the known number of data sets.
  values.data_sets.reserve(deck.data_sets.size());
  for (std::size_t i = 0; i < deck.data_sets.size(); ++i) {
    const auto set_where = [i] { return "Deck.data_sets[" + std::to_string(i) + "]"; };
    const DataSetObject& data_set = element<DataSetObject>(deck.data_sets[i], set_where, "DataSet");
    // `out` stays valid through the inner loop, which grows only the layers of this entry and not
    // `data_sets` itself.
    DeckValues& out = values.data_sets.emplace_back();
    out.data_set = data_set.values;
    for (std::size_t j = 0; j < data_set.layers.size(); ++j) {
      // Built only for an error, as in "Deck.data_sets[0].layers[2]".
      const auto where = [&] { return set_where() + ".layers[" + std::to_string(j) + "]"; };
      out.layers.push_back(element<LayerObject>(data_set.layers[j], where, "Layer").values);
    }
  }
  return values;
}

// A Deck object is converted as it stands now, edits included; anything else goes to the reader.
Deck deck_argument(const py::handle& arg) {
  if (py::isinstance<DeckObject>(arg)) return deck_of(arg.cast<const DeckObject&>());
  return read_argument(arg, kTextName,
                       "deck is a swctt.Deck, a path (str, bytes or os.PathLike) or deck text");
}

DeckValues first_data_set(const Deck& deck) {
  // Must come first: front() on an empty vector is undefined.
  if (deck.data_sets.empty()) throw DeckFailure("deck '" + deck.name + "' has no data set");
  Deck single{deck.name, {deck.data_sets.front()}};
  // The last data set of a deck needs MORE below 1. A first data set with MORE = 1 is valid in its
  // own deck but would be refused when standing alone.
  single.data_sets.front().data_set.MORE = 0;
  // Called for its checks only; the text is dropped.
  raising<DeckFailure>([&] { return deck_text(single); });
  // Returns the data set from the caller's deck, so MORE has its given value and not the 0 set for
  // the check.
  return deck.data_sets.front();
}

// The way back from deck_of: each data set and layer becomes a new Python object in a new list,
// independent of `deck`.
py::object deck_object(const Deck& deck) {
  DeckObject object{deck.name, py::list(), deck.file};
  for (const DeckValues& data_set : deck.data_sets) {
    DataSetObject set{data_set.data_set, py::list()};
    for (const LayerInputs& layer : data_set.layers) {
      set.layers.append(py::cast(LayerObject{layer}));
    }
    object.data_sets.append(py::cast(std::move(set)));
  }
  return py::cast(std::move(object));
}

// Holds the values of the data set's own records; its layers are not part of DataSetInputs.
py::dict inputs_dict(const DataSetInputs& values) {
  return values_dict(values, kDataSetQuantities);
}

py::dict inputs_dict(const LayerInputs& values) { return values_dict(values, kLayerQuantities); }

// Registers the three classes and read_deck. A py::cast of one of these objects works only once
// its class is registered, so a call that makes deck objects must come after this one.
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
        set_all(object.values, kLayerQuantities, values, "Layer");
        return object;
      }),
      signed_docstring("__init__(self, /, **values)",
                       "Layer(**values): a layer with the values given by name, 0 for the rest.")
          .c_str());
  def_quantities(layer, &LayerObject::values, kLayerQuantities, "layer record");
  def_copies(layer, "An independent copy.");
  layer.def("__repr__", [](const LayerObject& o) {
    return "Layer(" + values_repr(o.values, kLayerQuantities) + ")";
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
        // `layers` is a named parameter, so it never reaches set_all as an unknown keyword. None
        // gives each data set a new list of its own, not a shared default.
        DataSetObject object{DataSetInputs{}, layers.is_none() ? py::list() : list_of(layers)};
        set_all(object.values, kDataSetQuantities, values, "DataSet");
        return object;
      }),
      py::arg("layers") = py::none(),
      signed_docstring("__init__(self, /, layers=None, **values)",
                       "DataSet(layers=None, **values): a data set with these layers (a list of "
                       "swctt.Layer) and the values given by name, 0 for the rest.")
          .c_str());
  def_quantities(data_set, &DataSetObject::values, kDataSetQuantities, "record");
  // The getter hands out the very list the object holds, so data_set.layers.append(...) changes
  // the data set. What is put in is checked when the deck is converted or copied.
  data_set.def_property(
      "layers", [](const DataSetObject& o) { return o.layers; },
      [](DataSetObject& o, const py::handle& value) { o.layers = list_of(value); },
      docstring("The layers, a list of swctt.Layer in deck order; edit it as any list.").c_str());
  def_copies(data_set, "An independent copy, its layers copied too.");
  data_set.def("__repr__", [](const DataSetObject& o) {
    // Uses each element's own repr, so a list with a wrong element can still be shown.
    return "DataSet(" + values_repr(o.values, kDataSetQuantities) +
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
      py::init([](const py::object& data_sets, const py::handle& name) {
        // `file` is left at its default here: only the name and the list come from the arguments.
        return DeckObject{text_argument(name, "name"),
                          data_sets.is_none() ? py::list() : list_of(data_sets)};
      }),
      py::arg("data_sets") = py::none(), py::arg("name") = "<deck>",
      signed_docstring("__init__(self, /, data_sets=None, name='<deck>')",
                       "Deck(data_sets=None, name='<deck>'): a deck of these data sets (a list of "
                       "swctt.DataSet).")
          .c_str());
  deck.def_property(
      "name", [](const DeckObject& o) { return o.name; },
      [](DeckObject& o, const py::handle& value) { o.name = text_argument(value, "name"); },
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
        // Works on what the objects hold at this call. Edits may pass through inconsistent states,
        // since MORE, LAST and the layers are checked together here and not as each is set.
        return raising<DeckFailure>([&] { return deck_text(deck_of(o)); });
      },
      signed_docstring(
          "text(self, /)",
          "The deck as text that the console program reads back as exactly these values: one line "
          "per record, each real in its shortest exact form, a remark naming the values after "
          "each record. Raises DeckError when the data sets cannot be written as they stand: a "
          "data set without layers, or a MORE or LAST that does not match where the data sets "
          "and layers end (MORE 1 or more on each data set but the last and below 1 on the last; "
          "LAST 1 on each data set's last layer only; a data set whose TPROD / DT exceeds 1000 "
          "holds its first layer only).")
          .c_str());
  def_copies(deck, "An independent copy, its data sets and layers copied too.");
  // Shows the count only, not the contents, as in <swctt.Deck 'well7.dat', 2 data sets>; repr of
  // the name quotes it and escapes odd characters.
  deck.def("__repr__", [](const DeckObject& o) {
    return "<swctt.Deck " + py::repr(py::str(o.name)).cast<std::string>() + ", " +
           plural(o.data_sets.size(), "data set", "data sets") + ">";
  });

  m.def(
      "read_deck",
      [](const py::handle& path_or_text, const py::handle& name) {
        // `name` must be passed, None standing for the usual text name. It goes through
        // text_argument even when the first argument turns out to be a path, where it has no
        // further use.
        return deck_object(
            read_argument(path_or_text, name.is_none() ? kTextName : text_argument(name, "name"),
                          "path_or_text is a path (str, bytes or os.PathLike) or deck text"));
      },
      py::arg("path_or_text"), py::arg("name"),
      docstring(
          "The compiled part of swctt.read_deck: reads a deck by the console program's rules, from "
          "a file (a str without a line end, or "
          "an os.PathLike) or from deck text (a str with line ends; `name` is what messages call "
          "it, '<text>' by default). The data sets are those the program runs: data sets while "
          "MORE is 1 or more, layers until LAST is 1; a value left null keeps what the deck gave "
          "it before; a data set that the storage check refuses (TPROD / DT over 1000) holds its "
          "first layer only, as the program reads it. Raises DeckError with the program's message "
          "(\"deck 'well7.dat' line 5: ...\") when the deck cannot be opened or read.")
          .c_str());
}

}  // namespace swctt::python
