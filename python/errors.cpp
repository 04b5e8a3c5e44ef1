/*
 * Creates the Python exception classes and ties each C++ failure type to its class, so that a
 * failure thrown in a binding surfaces as the matching Python exception. The base class is
 * registered first because the other three take it as their Python base. That kinship exists in
 * Python only: the C++ structs are unrelated, so a C++ catch of AnyFailure would not catch a
 * DeckFailure.
 */
#include "errors.h"

#include "values.h"

namespace swctt::python {

namespace py = pybind11;

namespace {

// The base class: never thrown itself, only caught.
struct AnyFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// `doc` need only last for the call: assigning it to __doc__ makes a Python str, so callers may
// pass the c_str() of a temporary.
template <class Failure>
void register_error(py::module_& m, const char* name, const py::handle& base, const char* doc) {
  py::register_exception<Failure>(m, name, base).attr("__doc__") = doc;
}

}  // namespace

void register_errors(py::module_& m) {
  const py::handle base = py::register_exception<AnyFailure>(m, "Error");
  base.attr("__doc__") =
      "A failure of swctt; str(error) is the program's own message. "
      "Caught as swctt.Error, it catches DeckError, RunError and FitError.";
  register_error<DeckFailure>(m, "DeckError", base,
                              docstring("A deck that cannot be opened or read (\"deck 'well7.dat' "
                                        "line 5: ...\"), or a Deck whose "
                                        "data sets cannot be written as a deck as they stand.")
                                  .c_str());
  register_error<RunFailure>(
      m, "RunError", base,
      docstring("A run that failed (\"data set 1, layer 2: ...\"), or a report file that cannot be "
                "written. A report asked for keeps the lines written before the failure.")
          .c_str());
  register_error<FitFailure>(
      m, "FitError", base,
      docstring(
          "A fit that cannot be made: measured data that cannot be read (\"measured data "
          "'well7.csv' line 4 column 2: ...\"), a value the data cannot determine, or a model "
          "run that fails.")
          .c_str());
}

}  // namespace swctt::python
