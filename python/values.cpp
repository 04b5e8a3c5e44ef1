/*
 * Converts Python arguments to C++ values and C++ values to text for Python. The argument readers
 * test the Python type first and report a mismatch as TypeError through one shared helper, then
 * convert and turn a failed conversion into a Python exception. The text helpers build option
 * lists, numbers and wrapped docstrings.
 */
#include "values.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace swctt::python {

bool have_numpy() {
  // The static keeps the first answer for the life of the process, a failed import included. Any
  // Python error raised during the import counts as not found.
  static const bool found = [] {
    try {
      py::module_::import("numpy");
      return true;
    } catch (const py::error_already_set&) {
      return false;
    }
  }();
  return found;
}

std::optional<std::string> path_of(const py::handle& arg) {
  if (!py::isinstance<py::str>(arg) && !py::isinstance<py::bytes>(arg) &&
      !py::hasattr(arg, "__fspath__")) {
    return std::nullopt;
  }
  // The file name's bytes as Python's own calls give them to the system.
  const py::bytes encoded = py::module_::import("os").attr("fsencode")(arg);
  return encoded.cast<std::string>();
}

std::string type_name(const py::handle& value) { return Py_TYPE(value.ptr())->tp_name; }

namespace {

[[noreturn]] void wrong_type(const py::handle& value, std::string_view name, const char* what) {
  throw py::type_error(std::string(name) + " is " + what + " (not an object of type " +
                       type_name(value) + ")");
}

}  // namespace

double number_argument(const py::handle& value, std::string_view name) {
  // What float() takes as a number: a float, an int, numpy's scalars.
  const PyNumberMethods* number = Py_TYPE(value.ptr())->tp_as_number;
  // A str has number methods too (for %), but neither of these two slots, so it is refused here.
  const bool real =
      number != nullptr && (number->nb_float != nullptr || number->nb_index != nullptr);
  // bool is a subclass of int and inherits its slots, so it must be excluded by name.
  if (py::isinstance<py::bool_>(value) || !real) wrong_type(value, name, "a number");
  const double converted = PyFloat_AsDouble(value.ptr());
  // -1.0 is also a valid result; only a pending exception marks it as an error.
  if (converted == -1.0 && PyErr_Occurred() != nullptr) throw py::error_already_set();
  return converted;
}

long long integer_argument(const py::handle& value, std::string_view name) {
  if (py::isinstance<py::bool_>(value) || !PyIndex_Check(value.ptr())) {
    wrong_type(value, name, "an int");
  }
  // PyNumber_Index returns a new reference, which the object takes over, or null with the
  // exception set.
  const auto index = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
  if (!index) throw py::error_already_set();
  int overflow = 0;
  // Out of range sets overflow to 1 or -1 and raises nothing, so the flag is tested and not the
  // error state.
  const long long number = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
  if (overflow != 0) {
    throw py::value_error(std::string(name) + ": " + py::str(index).cast<std::string>() +
                          " is out of range");
  }
  return number;
}

std::uint64_t seed_argument(const py::handle& value) {
  if (py::isinstance<py::bool_>(value) || !PyIndex_Check(value.ptr())) {
    wrong_type(value, "seed", "an int");
  }
  const auto index = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
  if (!index) throw py::error_already_set();
  const unsigned long long seed = PyLong_AsUnsignedLongLong(index.ptr());
  // A negative int or one above 2^64 - 1 leaves an OverflowError pending. It is cleared before
  // py::str calls into Python again, and a ValueError takes its place.
  if (PyErr_Occurred() != nullptr) {
    PyErr_Clear();
    throw py::value_error("seed: " + py::str(index).cast<std::string>() +
                          " is not from 0 to 2^64 - 1");
  }
  return seed;
}

std::string text_argument(const py::handle& value, std::string_view name) {
  if (!py::isinstance<py::str>(value)) wrong_type(value, name, "a str");
  return value.cast<std::string>();
}

bool flag_argument(const py::handle& value, std::string_view name) {
  if (!py::isinstance<py::bool_>(value)) wrong_type(value, name, "True or False");
  return value.cast<bool>();
}

std::string joined_names(const py::handle& value, const char* what) {
  // Tested first because a str is itself iterable: "abc" would otherwise become "a,b,c".
  if (py::isinstance<py::str>(value)) return value.cast<std::string>();
  std::string text;
  for (const py::handle item : value) {
    if (!py::isinstance<py::str>(item))
      throw py::type_error(std::string(what) + " are names (str)");
    if (!text.empty()) text += ',';
    text += item.cast<std::string>();
  }
  return text;
}

std::string double_text(double value) {
  // The longest shortest form, such as -2.2250738585072014e-308, has 24 characters, so the buffer
  // always suffices. to_chars writes no terminator; result.ptr marks the end.
  std::array<char, 32> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), result.ptr);
}

std::string signed_docstring(std::string_view signature, std::string_view text) {
  // Python recognises the signature by this exact "--" line and the blank line after it.
  return std::string(signature) + "\n--\n\n" + docstring(text);
}

std::string docstring(std::string_view text) {
  constexpr std::size_t kWidth = 76;
  std::string out;
  std::size_t column = 0;
  std::size_t start = 0;
  // start may equal the size, which gives one last empty word; the next start lies beyond the end
  // and stops the loop.
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find_first_of(" \n", start), text.size());
    const std::string_view word = text.substr(start, end - start);
    // At column 70 a word of 5 fits exactly (70 + 1 + 5 = 76) and one of 6 wraps. A word longer
    // than the width is not split.
    if (column > 0 && column + 1 + word.size() > kWidth) {
      out += '\n';
      column = 0;
    } else if (column > 0) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    if (end < text.size() && text[end] == '\n') {
      out += '\n';
      column = 0;
    }
    start = end + 1;
  }
  return out;
}

}  // namespace swctt::python
