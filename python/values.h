#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "output/number_text.h"

namespace swctt::python {

namespace py = pybind11;

/// A real of the program as a Python float with the real's own shortest
/// digits, as the JSON and CSV files show it (0.1, not 0.10000000149011612);
/// it converts back to the same single-precision value.
inline py::float_ real(float value) { return py::float_(shortest_double(value)); }

/// As above; None for a value that does not exist.
inline py::object real(const std::optional<float>& value) {
  return value ? py::object(real(*value)) : py::object(py::none());
}

/// Whether numpy can be imported; looked up once.
bool have_numpy();

/// `n` reals get(0) .. get(n - 1) (float or std::optional<float>): a numpy
/// float32 array holding exactly the program's reals (NaN where a value does
/// not exist) or, without numpy, a list of floats as real() gives them (None
/// there).
template <class Get>
py::object real_array(std::size_t n, Get get) {
  if (have_numpy()) {
    py::array_t<float> array(static_cast<py::ssize_t>(n));
    float* out = array.mutable_data();
    for (std::size_t i = 0; i < n; ++i) {
      const std::optional<float> value = get(i);
      out[i] = value ? *value : std::numeric_limits<float>::quiet_NaN();
    }
    return array;
  }
  py::list list(n);
  for (std::size_t i = 0; i < n; ++i) list[i] = real(std::optional<float>(get(i)));
  return list;
}

/// `n` counts get(0) .. get(n - 1): a numpy int32 array, or a list of ints.
template <class Get>
py::object count_array(std::size_t n, Get get) {
  if (have_numpy()) {
    py::array_t<std::int32_t> array(static_cast<py::ssize_t>(n));
    std::int32_t* out = array.mutable_data();
    for (std::size_t i = 0; i < n; ++i) out[i] = get(i);
    return array;
  }
  py::list list(n);
  for (std::size_t i = 0; i < n; ++i) list[i] = py::int_(get(i));
  return list;
}

/// A JSON value as Python data: dicts, lists, str, int, float, bool, None.
template <class Json>
py::object python_value(const Json& json) {
  if (json.is_null()) return py::none();
  if (json.is_boolean()) return py::bool_(json.template get<bool>());
  if (json.is_number_unsigned()) return py::int_(json.template get<std::uint64_t>());
  if (json.is_number_integer()) return py::int_(json.template get<std::int64_t>());
  if (json.is_number_float()) return py::float_(json.template get<double>());
  if (json.is_string()) return py::str(json.template get<std::string>());
  if (json.is_array()) {
    py::list list;
    for (const auto& item : json) list.append(python_value(item));
    return list;
  }
  py::dict dict;
  for (auto item = json.begin(); item != json.end(); ++item) {
    dict[py::str(item.key())] = python_value(item.value());
  }
  return dict;
}

/// The path that `arg` names: a str, bytes (decoded as the file system
/// does) or an os.PathLike; none for anything else.
std::optional<std::string> path_of(const py::handle& arg);

/// The name of `value`'s type, for messages.
std::string type_name(const py::handle& value);

/// An argument `name` that is a number: an int, a float or what else
/// float() takes as a number (not a bool, not a str);
/// TypeError naming the argument otherwise.
double number_argument(const py::handle& value, std::string_view name);

/// An argument `name` that is a whole number: an int (not a bool).
long long integer_argument(const py::handle& value, std::string_view name);

/// The seed of a call's draws: an int from 0 to 2^64 - 1.
std::uint64_t seed_argument(const py::handle& value);

/// An argument `name` that is a str.
std::string text_argument(const py::handle& value, std::string_view name);

/// An argument `name` that is True or False.
bool flag_argument(const py::handle& value, std::string_view name);

/// Text items joined by commas, as an option takes a list: a str as it is,
/// or an iterable of str (TypeError naming `what` for anything else).
std::string joined_names(const py::handle& value, const char* what);

/// The shortest decimal text of a double that reads back to it.
std::string double_text(double value);

/// A docstring for help(): each of its lines wrapped at 76 columns (its
/// line ends kept).
std::string docstring(std::string_view text);

/// A docstring that starts with the call's signature in the form Python
/// reads into __text_signature__ ("copy(self, /)"), for inspect.signature,
/// then `text` as docstring() gives it.
std::string signed_docstring(std::string_view signature, std::string_view text);

}  // namespace swctt::python
