#include "values.h"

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

std::string double_text(double value) {
  std::array<char, 32> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), result.ptr);
}

}  // namespace swctt::python
