// The compiled part of the Python package swctt (swctt._swctt): decks,
// runs and fits in process, from the same library as the program. The
// package's __init__.py puts the Python face on it.
#include <pybind11/pybind11.h>

#include "command/version.h"
#include "deck_objects.h"
#include "design_binding.h"
#include "errors.h"
#include "field_run_objects.h"
#include "fit_binding.h"
#include "run_objects.h"
#include "values.h"

PYBIND11_MODULE(_swctt, m) {
  m.doc() = swctt::python::docstring(
      "swctt: the single-well chemical tracer test simulator in process.\n\n"
      "read_deck(path_or_text) -> Deck: a deck's data sets and layers with their values by "
      "name, editable; Deck.text() writes a deck the console program reads.\n"
      "run(deck, report=None, threads=None) -> Run: every data set's inputs, the layers' "
      "derived values, the response per production step (QCUM, QSTEP, CAAVE, CBAVE, ...), "
      "the calculated and continued BETA, QBARA, QBARB and the SOR they imply; report= "
      "writes the console program's report.\n"
      "fit(deck, data, ...) -> dict: `swctt fit`'s result.\n"
      "design(deck, ...) -> dict: `swctt design`'s result: a planned test's predicted "
      "precision, checked by simulated tests, or the best design of a grid.\n"
      "Failures raise DeckError, RunError or FitError (all swctt.Error) with the program's "
      "message.");
  // Each docstring starts with its own signature, in Python's terms.
  pybind11::options options;
  options.disable_function_signatures();
  m.attr("__version__") = swctt::kVersion;
  swctt::python::register_errors(m);
  swctt::python::bind_deck(m);
  swctt::python::bind_run(m);
  swctt::python::bind_field_run(m);
  swctt::python::bind_fit(m);
  swctt::python::bind_design(m);
}
