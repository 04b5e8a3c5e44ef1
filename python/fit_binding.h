#pragma once

#include <pybind11/pybind11.h>

namespace swctt::python {

/// Binds fit().
void bind_fit(pybind11::module_& m);

}  // namespace swctt::python
