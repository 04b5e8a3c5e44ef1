#pragma once

#include <pybind11/pybind11.h>

namespace swctt::python {

/// Binds FieldRun, FieldDataSetRun and run_field(): the field model's run of
/// a deck through a schedule.
void bind_field_run(pybind11::module_& m);

}  // namespace swctt::python
