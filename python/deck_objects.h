#pragma once

#include <pybind11/pybind11.h>

#include <optional>
#include <string>

#include "api/deck.h"

namespace swctt::python {

namespace py = pybind11;

/// swctt.Layer: the values of a layer's two records.
struct LayerObject {
  LayerInputs values;
};

/// swctt.DataSet: the values of a data set's records 1 to 4 and its layers,
/// a list of swctt.Layer.
struct DataSetObject {
  DataSetInputs values;
  py::list layers;
};

/// swctt.Deck: its name in messages and its data sets, a list of
/// swctt.DataSet; the file it was read from, which no run may write over.
struct DeckObject {
  std::string name;
  py::list data_sets;
  std::optional<FileIdentity> file = std::nullopt;
};

/// Binds Layer, DataSet, Deck and read_deck.
void bind_deck(py::module_& m);

/// The deck's values; TypeError for an element of its lists that is not a
/// Layer or a DataSet.
Deck deck_of(const DeckObject& deck);

/// The deck a call was given: a swctt.Deck, or a path or deck text, read as
/// read_deck() reads it (DeckError when it cannot be).
Deck deck_argument(const py::handle& arg);

/// The deck's first data set, the one a fit or a design reads; DeckError when
/// the deck has none or it cannot be written as a deck of its own.
DeckValues first_data_set(const Deck& deck);

/// A swctt.Deck of `deck`'s values.
py::object deck_object(const Deck& deck);

/// The data-set values as a dict, name to value (the JSON's "inputs").
py::dict inputs_dict(const DataSetInputs& values);

/// The layer values as a dict, name to value.
py::dict inputs_dict(const LayerInputs& values);

}  // namespace swctt::python
