#pragma once

#include <pybind11/pybind11.h>

namespace swctt::python {

/// Binds design().
void bind_design(pybind11::module_& m);

}  // namespace swctt::python
