#include "values.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace swctt::python {

bool have_numpy() {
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
  if (py::isinstance<py::str>(arg)) return arg.cast<std::string>();
  if (!py::hasattr(arg, "__fspath__")) return std::nullopt;
  const py::object path = py::module_::import("os").attr("fspath")(arg);
  if (!py::isinstance<py::str>(path)) return std::nullopt;  // a bytes path
  return path.cast<std::string>();
}

std::string joined_names(const py::handle& value, const char* what) {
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
  std::array<char, 32> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), result.ptr);
}

std::string docstring(std::string_view text) {
  constexpr std::size_t kWidth = 76;
  std::string out;
  std::size_t column = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find_first_of(" \n", start), text.size());
    const std::string_view word = text.substr(start, end - start);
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
